#pragma once
// Every message code that passes between form widgets, in one place: the toolkit's own codes
// (packets, button commands, paint, edit focus, child closing, mouse over, row clicks, tabs) and
// the private codes forms send one another (question answers, picker choices, release notices).
// Forms name these instead of writing the numbers again. Answers carry kFormAccepted or
// kFormRefused in the wparam.

#include <cstdint>

enum FormMessage : std::uint32_t {
  // A server message for a listener; wparam points to a FormPacket, lparam is the listener id.
  kFormPacket = 0xa0008001u,
  // A button command: wparam the button's id, lparam 1 first-button click, 0 second-button click.
  kFormButton = 0xa0008002u,
  // Paint request from a form to its child.
  kFormPaint = 0xa0008003u,
  // An edit box took the focus: wparam the EditGroup, lparam the box's id.
  kFormEditFocus = 0xa0008004u,
  // A child form is closing (wparam kFormRefused).
  kFormChildClosing = 0xa0008005u,
  // The mouse is over the form.
  kFormMouseOver = 0xa0008006u,
  // A text or list row was clicked (wparam kFormAccepted).
  kFormRowClick = 0xa0008007u,
  // A tab of a tab strip was chosen: wparam the tab index.
  kFormTabChosen = 4102u,

  // Answer of a form question: wparam kFormAccepted / kFormRefused, lparam the number (or 0).
  kFormQuestionAnswer = 655500u,
  // The friend picker's choice.
  kFormFriendPicked = 655499u,
  // A child form tells its owner that it is being released.
  kFormChildReleased = 0x88401110u,
  // The recipe browser's choice for the alchemy form.
  kFormRecipeChosen = 0xcccc0001u,
  // Private codes between the forms of one feature.
  kFormCloseRequest = 0xCA00u,
  kFormRefresh = 17491u,
  kFormListClick = 161u,
  kFormListSecondClick = 162u,
  kFormMagicReply = 2223u,
  kFormFeature0 = 17488u,
  kFormFeature1 = 17489u,
  kFormFeature2 = 17490u,
  kFormFeature4 = 17492u,
};

// The two answer words of form messages.
inline constexpr std::intptr_t kFormAccepted = 2634;
inline constexpr std::intptr_t kFormRefused = 2635;

// What a listener receives with kFormPacket: the payload and its length, valid only during the
// call (a form that needs the data later copies it).
struct FormPacket {
  const std::uint8_t* data = nullptr;
  std::int32_t length = 0;
};

// Listener ids: the twelve routed server messages and the edit-focus events.
enum FormListenerId : std::int32_t {
  kListenItemKey = 1,        // 4173
  kListenHermetic = 2,       // 3243
  kListenSendMail = 3,       // 3245
  kListenRecvMail4 = 4,      // 3247
  kListenRecvMail5 = 5,      // 3248
  kListenRecvMail6 = 6,      // 3250
  kListenAuctionCarry = 7,   // 4183
  kListenAuctionSell = 8,    // 4189
  kListenAuctionView = 9,    // 4185
  kListenAuction10 = 10,     // 4187
  kListenAuction11 = 11,     // 4192
  kListenAuction12 = 12,     // 4194
  kListenEditFocus = 13,     // the menu kit's edit-focus events
};

// The menu ids of the forms (the auction's, 22, is the menu registry's MenuId_Auction).
enum FormMenuId : std::int32_t {
  MenuId_ItemKey = 21,
  MenuId_AuctionGuide = 23,
  MenuId_HermeticSoldier = 31,
  MenuId_Helpex = 85,
  MenuId_PkList = 86,
  MenuId_Faq = 87,
  MenuId_ChangeResponse = 88,
  MenuId_FilterMsg = 89,
  MenuId_Baitai = 90,
  MenuId_WideSubtitle = 92,
  MenuId_Alchemy = 93,
};

// Widget kinds (`hObject::kind`).
enum FormWidgetKind : std::int32_t {
  kFormKindPlain = 0,
  kFormKindEdit = 4098,
  kFormKindList = 4099,
  kFormKindScroll = 4100,
  kFormKindTag = 4102,
};

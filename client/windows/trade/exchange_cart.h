#pragma once
// The exchange cart: the NPC shop window (menu 18) opened with kind 16. The server's 4210 brings
// up to 40 offers, each an item for a money price plus up to nine materials from the bag; the
// player chooses amounts and the buy button sends the whole cart back (4211) once the money, a
// free bag slot and the materials suffice. The server's offer and material counts are clamped
// to the cart's room before anything is indexed, and the cart's total is summed in 64 bits.
// Main thread only.

#include <cstdint>

struct MessageHeader;
struct SceneObject;

inline constexpr std::int32_t kMsgShopCartResult = 4210, kMsgShopBuyCart = 4211;
inline constexpr std::int32_t kCartOffers = 40, kCartMaterials = 9;

#pragma pack(push, 1)
struct CartOffer {
  std::int32_t unread0;
  std::int32_t item;
  std::int32_t level;
  std::int32_t perUnit;
  std::int32_t materialCount;
  std::int32_t unread20;
  std::int32_t soulLevel;
  std::int32_t price;
  std::int32_t amount;
  struct Material {
    std::int32_t item, level, count;
  } materials[kCartMaterials];
};
struct ShopCart {
  CartOffer offers[kCartOffers];
  std::int32_t placement;  // 1: the window at the left edge
  std::int32_t offerCount;
};
#pragma pack(pop)
static_assert(sizeof(CartOffer) == 144 && sizeof(ShopCart) == 5768);

ShopCart& Win_NpcShop_Cart();
// The offers in use and an offer's materials in use, clamped to the cart's room.
std::int32_t Win_NpcShop_CartOfferCount();
std::int32_t Win_NpcShop_CartMaterialCount(const CartOffer& offer);
// Sum of price x amount over the offers in use, in 64 bits.
std::int64_t Win_NpcShop_CartTotal();
// 1 when the usable bag slots hold `count` of the item (equipment: that many at exactly `level`).
std::int32_t Win_NpcShop_HasMaterials(std::int32_t item, std::int32_t level, std::int64_t count);
// The need of each (material, level) pair over the chosen offers; answers the pairs written.
struct CartNeed {
  std::int32_t item = 0, level = 0;
  std::int64_t count = 0;
};
std::int32_t Win_NpcShop_CartNeeds(CartNeed* out, std::int32_t capacity);
void Win_NpcShop_OnCartBuy();
// Menu 18's window for kind 16 (Win_NpcShop_Open calls it).
SceneObject* Win_NpcShop_OpenCart();
int MsgShopCartResult(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
void Win_NpcShop_ResetCart();

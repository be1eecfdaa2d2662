/*
 * Runs the companion's forms, timing, message boxes, TCP and process calls on Qt widgets and a
 * real event loop. The backend creates the QApplication and the system object, then builds forms
 * from layout records; each form turns its controls into widgets and finds them again by name.
 * Control texts are bytes in a code page for the program and Unicode on the screen, so they are
 * converted at this border and the original bytes are kept beside the widget. User actions travel
 * from Qt signals through Fire to the program's handlers, while a counter silences signals caused
 * by the program's own changes. Waiting and modal forms run nested event handling, so handlers can
 * run in the middle of a call.
 */
#include "companion/rt/qt/qt_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "companion/rt/x11/posix_programs.h"
#include "companion/rt/x11/x11_windows.h"
#include "engine/platform/os/text.h"

namespace crt::qt {

namespace {

// A text of the program as the screen shows it (each text through its own code page).
QString Screen(std::string_view ansi, CodePage codePage = CodePage::Big5) {
  return QString::fromStdString(ShownText(ansi, codePage));
}
// Texts a player typed or the program only copies (edits, list cells): the code page alone.
QString Typed(std::string_view ansi, CodePage codePage) {
  // Big5 bytes go straight to UTF-8 here, without the ShownText step that Screen adds; GBK has no
  // such shortcut and still takes the Screen path.
  return codePage == CodePage::Gbk ? Screen(ansi, codePage) : QString::fromStdString(os::Big5ToUtf8(ansi));
}

// A label widens to its whole text: a status appended to a caption must not lose its end. It
// never becomes narrower than its layout. A label of several lines wraps inside its box instead.
void FitLabel(QLabel* label) {
  // Build sets word wrap before it calls FitLabel, and this test is what keeps a paragraph from
  // being stretched to one long line.
  if (label->wordWrap()) return;
  const int need = label->sizeHint().width();
  // The comparison is with the present width, so a widened label stays wide: laid out at 100, a
  // text needing 140 makes it 140, and a later one needing 90 leaves it there.
  if (need > label->width()) label->resize(need, label->height());
}
std::string Ansi(const QString& shown, CodePage codePage = CodePage::Big5) {
  return StoredText(shown.toStdString(), codePage);
}
QString Source(const std::string& utf8) { return QString::fromStdString(ShownSourceText(utf8)); }

// Item data role holding a cell's real bytes. Cell reads this and not the visible text, which may
// be asterisks or a converted form.
constexpr int kRealText = Qt::UserRole;
constexpr const char* kAddress = "qvAddress";
// The bytes a control's text was last given, and what the screen made of them: the program reads
// back its own bytes as long as the control still shows that text.
constexpr const char* kBytes = "qvBytes";
constexpr const char* kShownAs = "qvShownAs";

// `shown` must be read back from the widget after the text was set, not taken from the string
// passed in: a widget may normalise its text (line ends in a text edit, for one), and Recall
// compares with what the widget reports.
void Remember(QWidget* w, std::string_view bytes, const QString& shown) {
  w->setProperty(kBytes, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  w->setProperty(kShownAs, shown);
}
// The bytes of a control showing `shown`: those it was given, or the shown text in its code page.
std::string Recall(const QWidget* w, const QString& shown, CodePage codePage) {
  // An edit that has had no SetText yet lacks the property and is converted from its visible text.
  // Once a player changes a text, the comparison fails and the stale bytes are ignored.
  if (w->property(kShownAs).isValid() && w->property(kShownAs).toString() == shown)
    return w->property(kBytes).toByteArray().toStdString();
  return Ansi(shown, codePage);
}

// Unpacks 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
QColor KeyColour(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A button drawn from its picture: three frames of equal width side by side (normal, under the
// mouse, pressed), the caption centred over the frame. Without a picture: a plain frame.
class PictureButton : public QAbstractButton {
 public:
  PictureButton(const QString& caption, const QPixmap& picture, QWidget* parent)
      : QAbstractButton(parent), picture_(picture) {
    setText(caption);
    // Makes Qt repaint when the mouse enters or leaves; without it the hover frame would not
    // appear until some other repaint.
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (!picture_.isNull()) {
      // Integer division: a picture 92 pixels wide gives frames of 30 and its last two columns are
      // not drawn. The pressed frame then starts at x = 60. Pressed wins over hover, as the mouse
      // is normally over a button being pressed.
      const int fw = picture_.width() / 3;
      const int frame = isDown() ? 2 : (underMouse() ? 1 : 0);
      p.drawPixmap(rect(), picture_, QRect(frame * fw, 0, fw, picture_.height()));
    } else {
      p.fillRect(rect(), isDown() ? QColor(90, 60, 30) : QColor(140, 100, 50));
      p.setPen(QColor(230, 200, 120));
      // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle's size,
      // so it is shrunk by one to keep them visible.
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    p.setPen(QColor(255, 244, 210));
    p.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  QPixmap picture_;
};

// One window with its controls. The form owns the top-level widget, Qt's parent links own the
// controls, and `widgets_` finds them by layout name. Calls that name an unknown control or a row
// out of range do nothing or return an empty, false, zero or -1 result.
class QtForm : public Form {
 public:
  QtForm(const FormLayout& layout, const std::string& pictureDir)
      : layout_(layout), pictureDir_(pictureDir), window_(new QWidget) {
    window_->setObjectName(Source(layout.name));
    window_->setWindowTitle(Source(layout.title));
    window_->setFixedSize(layout.w, layout.h);
    window_->move(layout.x, layout.y);
    if (!layout.background.empty()) {
      background_ = Picture(layout.background);
      // A missing or unreadable picture gives a null pixmap; the window then keeps its normal
      // palette but still loses its frame below.
      if (!background_.isNull()) {
        QPalette palette = window_->palette();
        palette.setBrush(QPalette::Window, QBrush(background_));
        // Labels stand out from the skin's middle.
        const QColor middle = background_.toImage().pixelColor(background_.width() / 2, background_.height() / 2);
        palette.setColor(QPalette::WindowText, middle.lightness() < 128 ? QColor(240, 224, 190) : QColor(40, 28, 16));
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
      }
      // A skinned window draws its own frame.
      window_->setWindowFlag(Qt::FramelessWindowHint, true);
    }
    // Layout order matters: HostOf finds a parent that is already built, so a group box or tab
    // control must come before the controls inside it.
    for (const ControlLayout& c : layout.controls) Build(c);
  }
  ~QtForm() override {
    // The tray icon has no Qt parent and must be deleted here. Deleting the window takes its child
    // widgets along, and with them the connections whose lambdas hold `this`.
    delete tray_;
    delete window_.data();
  }

  bool IsVisible() const override { return window_ && window_->isVisible(); }
  void SetVisible(bool visible) override {
    if (!window_) return;
    if (visible) {
      // showNormal also restores a minimized window, which a plain show would leave minimized.
      window_->showNormal();
      window_->raise();
      window_->activateWindow();
    } else {
      window_->hide();
    }
  }
  void Minimize() override {
    if (window_) window_->showMinimized();
  }
  void Close() override {
    if (window_) window_->close();
  }
  void ShowModal() override {
    if (!window_) return;
    window_->setWindowModality(Qt::ApplicationModal);
    // Closing must only hide the window: the form still owns it, and the caller may read its
    // controls or show it again after the modal run.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->show();
    // Fired directly, before the loop, so the handler finishes first. If it closes or hides the
    // form, the loop below does not start.
    Fire(layout_.name, Event::Created);
    // The nested loop ends when the window is closed or hidden (or the program ends).
    while (window_ && window_->isVisible() && !QCoreApplication::closingDown())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  bool CutOutline() override {
    // Needs a loaded background and a key colour in the layout; otherwise the window stays
    // rectangular and the caller gets false.
    if (!window_ || background_.isNull() || layout_.keyColour == kNoKeyColour) return false;
    // With MaskInColor the key colour's pixels come out as the bitmap's clear bits, which
    // setMask leaves out of the window (the offscreen test checks a corner and the middle).
    const QImage mask = background_.toImage().createMaskFromColor(KeyColour(layout_.keyColour).rgb(), Qt::MaskInColor);
    window_->setMask(QBitmap::fromImage(mask));
    return true;
  }
  bool TrayAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  void AddTrayIcon(std::string_view tip) override {
    // The icon is made and connected once. Later calls change the tip and show it again, since
    // RemoveTrayIcon merely hides it; a second connect would raise each event twice.
    if (!tray_) {
      tray_ = new QSystemTrayIcon;
      // Without a skin the new 32 by 32 pixmap has undefined contents until the fill on the next
      // line.
      QPixmap icon = background_.isNull() ? QPixmap(32, 32) : background_.scaled(32, 32);
      if (background_.isNull()) icon.fill(QColor(140, 100, 50));
      tray_->setIcon(QIcon(icon));
      // Tray events are fired under the form's own name, not a control's. Other activation
      // reasons, such as a middle click, are dropped.
      QObject::connect(tray_, &QSystemTrayIcon::activated, tray_, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) Fire(layout_.name, Event::TrayClick);
        else if (r == QSystemTrayIcon::DoubleClick) Fire(layout_.name, Event::TrayDoubleClick);
        else if (r == QSystemTrayIcon::Context) Fire(layout_.name, Event::TrayContext);
      });
    }
    tray_->setToolTip(Screen(tip));
    tray_->show();
  }
  void RemoveTrayIcon() override {
    if (tray_) tray_->hide();
  }
  bool HasTrayIcon() const override { return tray_ && tray_->isVisible(); }

  QWidget* window() const { return window_.data(); }
  const FormLayout& layout() const { return layout_; }

  std::string Text(std::string_view control) const override {
    QWidget* w = Get(control);
    // The stored address is returned without the "browser: " prefix that the label shows.
    if (w && w->property(kAddress).isValid()) return w->property(kAddress).toByteArray().toStdString();
    const CodePage cp = CodePageOf(control);
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return Recall(w, t->toPlainText(), cp);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return Recall(w, b->text(), cp);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return Recall(w, e->text(), cp);
    if (auto* l = qobject_cast<QLabel*>(w)) return Recall(w, l->text(), cp);
    // Unknown names and kinds without a handled text, such as lists and progress bars, read as
    // empty.
    return {};
  }
  void SetText(std::string_view control, std::string_view text) override {
    QWidget* w = Get(control);
    if (w && w->property(kAddress).isValid()) {
      // A browser frame stand-in: it keeps the address and says what it would show.
      w->setProperty(kAddress, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
      if (auto* l = qobject_cast<QLabel*>(w)) l->setText(QStringLiteral("browser: ") + Screen(text));
      return;
    }
    if (!w) return;
    const CodePage cp = CodePageOf(control);
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
      t->setPlainText(Screen(text, cp));
      Remember(w, text, t->toPlainText());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      b->setText(Screen(text, cp));
      Remember(w, text, b->text());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // Edits go through Typed and the other texts through Screen, so what a player typed is not
      // treated as one of the program's own texts.
      e->setText(Typed(text, cp));
      Remember(w, text, e->text());
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      l->setText(Screen(text, cp));
      Remember(w, text, l->text());
      FitLabel(l);
    }
  }
  bool IsEnabled(std::string_view control) const override {
    QWidget* w = Get(control);
    return w != nullptr && w->isEnabled();
  }
  void SetEnabled(std::string_view control, bool enabled) override {
    if (QWidget* w = Get(control)) w->setEnabled(enabled);
  }

  int RowCount(std::string_view list) const override {
    QTreeWidget* t = List(list);
    return t ? t->topLevelItemCount() : 0;
  }
  int AddRow(std::string_view list) override {
    QTreeWidget* t = List(list);
    if (!t) return -1;
    // Setting the check state below raises itemChanged for column 0, which would reach the program
    // as a CheckToggled from the user.
    Quiet q(this);
    auto* item = new QTreeWidgetItem(t);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    // The new row is appended, so its index is the count less one: the third row returns 2.
    return t->topLevelItemCount() - 1;
  }
  void DeleteRow(std::string_view list, int row) override {
    // Deleting the item also takes it out of the tree, and the rows below move up by one. Code
    // that deletes several rows by index should go from the last to the first.
    if (QTreeWidgetItem* item = Item(list, row)) delete item;
  }
  void DeleteAllRows(std::string_view list) override {
    if (QTreeWidget* t = List(list)) t->clear();
  }
  std::string Cell(std::string_view list, int row, int column) const override {
    QTreeWidgetItem* item = Item(list, row);
    if (!item || column < 0 || column >= item->columnCount()) return {};
    return item->data(column, kRealText).toByteArray().toStdString();
  }
  void SetCell(std::string_view list, int row, int column, std::string_view text) override {
    QTreeWidgetItem* item = Item(list, row);
    const ControlLayout* c = LayoutOf(list);
    // The limit is the layout's column count, not the item's, because a fresh row may not hold
    // data for the column yet. It also guards the index into `c->columns` below.
    if (!item || !c || column < 0 || column >= static_cast<int>(c->columns.size())) return;
    // Writing column 0 raises the same itemChanged signal as ticking its box, so without the guard
    // a text change there would count as a toggle.
    Quiet q(this);
    item->setData(column, kRealText, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    const QString shown = Typed(text, c->codePage);
    // A masked cell shows one asterisk for each QString unit: "abcde" shows as five, while Cell
    // still returns the real bytes stored above.
    item->setText(column, c->columns[static_cast<std::size_t>(column)].masked ? QString(shown.size(), u'*') : shown);
  }
  std::string TabText(std::string_view tabs, int page) const override {
    QTabWidget* t = qobject_cast<QTabWidget*>(Get(tabs));
    // Tab captions have no remembered bytes; they are converted back from the visible text each
    // time.
    return t != nullptr && page >= 0 && page < t->count() ? Ansi(t->tabText(page), CodePageOf(tabs)) : std::string();
  }
  void SetTabText(std::string_view tabs, int page, std::string_view text) override {
    QTabWidget* t = qobject_cast<QTabWidget*>(Get(tabs));
    if (t != nullptr && page >= 0 && page < t->count()) t->setTabText(page, Screen(text, CodePageOf(tabs)));
  }
  int CurrentTab(std::string_view tabs) const override {
    QTabWidget* t = qobject_cast<QTabWidget*>(Get(tabs));
    return t != nullptr ? t->currentIndex() : -1;
  }
  void SetCurrentTab(std::string_view tabs, int page) override {
    QTabWidget* t = qobject_cast<QTabWidget*>(Get(tabs));
    if (t == nullptr || page < 0 || page >= t->count()) return;
    Quiet q(this);
    t->setCurrentIndex(page);
  }
  bool IsChecked(std::string_view list, int row) const override {
    QTreeWidgetItem* item = Item(list, row);
    return item && item->checkState(0) == Qt::Checked;
  }
  void SetChecked(std::string_view list, int row, bool checked) override {
    QTreeWidgetItem* item = Item(list, row);
    if (!item) return;
    Quiet q(this);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }
  int SelectedRow(std::string_view list) const override {
    QTreeWidget* t = List(list);
    if (!t) return -1;
    const QList<QTreeWidgetItem*> picked = t->selectedItems();
    // The list allows a single selection, so the first entry is the only one.
    return picked.isEmpty() ? -1 : t->indexOfTopLevelItem(picked.first());
  }
  void SelectRow(std::string_view list, int row) override {
    QTreeWidget* t = List(list);
    if (!t) return;
    // Cleared before the row is looked up, so an invalid row such as -1 leaves nothing selected.
    t->clearSelection();
    if (QTreeWidgetItem* item = Item(list, row)) {
      item->setSelected(true);
      t->setCurrentItem(item);
    }
  }

 private:
  // Changes made by the program raise no user events.
  struct Quiet {
    // A counter rather than a flag, so that guards may nest: signals count as the user's only when
    // it is back at 0. Qt delivers these signals during the changing call, so holding the guard
    // for that scope is enough.
    explicit Quiet(const QtForm* f) : form(const_cast<QtForm*>(f)) { ++form->quiet_; }
    ~Quiet() { --form->quiet_; }
    QtForm* form;
  };

  QPixmap Picture(const std::string& file) const {
    // Without this test an empty name would be looked up as the bare directory. A null pixmap
    // stands for "no picture" and callers check for it.
    if (file.empty()) return {};
    return QPixmap(QString::fromStdString(pictureDir_ + "/" + file));
  }

  // The widget a control sits in: its group box or tab control, else the window.
  QWidget* HostOf(const ControlLayout& c) const {
    QWidget* parent = c.parent.empty() ? nullptr : Get(c.parent);
    return parent != nullptr ? parent : window_.data();
  }

  // Makes the widget for one control, connects its events, places it and registers it by name.
  // Coordinates are relative to the host widget, not to the window.
  void Build(const ControlLayout& c) {
    QWidget* w = nullptr;
    QWidget* host = HostOf(c);
    // The signal lambdas keep a copy of the name: `c` refers to the caller's layout, which may be
    // gone when the user clicks.
    const std::string name = c.name;
    int x = c.x, y = c.y;
    switch (c.kind) {
      case Kind::Tabs: {
        auto* t = new QTabWidget(host);
        QObject::connect(t, &QTabWidget::tabBarClicked, t, [this, name] {
          if (quiet_ == 0) Fire(name, Event::Click);
        });
        w = t;
        break;
      }
      case Kind::GroupBox: {
        if (auto* tabs = qobject_cast<QTabWidget*>(host)) {
          // A page: the tab's caption is the box's text; the box fills the page below the tabs.
          auto* page = new QWidget;
          tabs->addTab(page, Source(c.text));
          auto* g = new QGroupBox(page);
          // The layout measures y from the top of the tab control, but a page begins below the tab
          // bar. With a bar 24 high, y = 30 becomes 6 and y = 10 is held at 0.
          y = std::max(0, c.y - tabs->tabBar()->sizeHint().height());
          w = g;
        } else {
          w = new QGroupBox(Source(c.text), host);
        }
        break;
      }
      case Kind::PictureButton: {
        auto* b = new PictureButton(Source(c.text), Picture(c.picture), host);
        QObject::connect(b, &QAbstractButton::clicked, b, [this, name] { Fire(name, Event::Click); });
        w = b;
        break;
      }
      case Kind::ProgressBar: {
        auto* p = new QProgressBar(host);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        w = p;
        break;
      }
      case Kind::Browser: {
        auto* l = new QLabel(host);
        // Even an empty byte array makes the property valid, which is enough to mark this label as
        // a browser.
        l->setProperty(kAddress, QByteArray());
        l->setText(QStringLiteral("browser: ") + Source(c.text));
        w = l;
        break;
      }
      case Kind::TextBox: {
        auto* t = new QPlainTextEdit(Source(c.text), host);
        t->setReadOnly(true);
        w = t;
        break;
      }
      case Kind::Label:
        w = new QLabel(Source(c.text), host);
        break;
      case Kind::Edit:
      case Kind::PasswordEdit: {
        auto* e = new QLineEdit(Source(c.text), host);
        if (c.kind == Kind::PasswordEdit) e->setEchoMode(QLineEdit::Password);
        w = e;
        break;
      }
      case Kind::Button: {
        auto* b = new QPushButton(Source(c.text), host);
        QObject::connect(b, &QPushButton::clicked, b, [this, name] { Fire(name, Event::Click); });
        w = b;
        break;
      }
      case Kind::List: {
        auto* t = new QTreeWidget(host);
        t->setRootIsDecorated(false);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setColumnCount(static_cast<int>(c.columns.size()));
        QStringList headers;
        for (const ColumnLayout& col : c.columns) headers << Source(col.header);
        t->setHeaderLabels(headers);
        for (std::size_t i = 0; i < c.columns.size(); ++i) t->setColumnWidth(static_cast<int>(i), c.columns[i].width);
        QObject::connect(t, &QTreeWidget::itemClicked, t, [this, name] { Fire(name, Event::Click); });
        // itemChanged comes for any change of an item's data. The items are not editable, so
        // outside a Quiet guard a change in column 0 is the user ticking the box.
        QObject::connect(t, &QTreeWidget::itemChanged, t, [this, name](QTreeWidgetItem*, int column) {
          if (quiet_ == 0 && column == 0) Fire(name, Event::CheckToggled);
        });
        w = t;
        break;
      }
    }
    w->setObjectName(QString::fromStdString(c.name));
    w->setGeometry(x, y, c.w, c.h);
    // The layout's text reads back as the bytes it stands for.
    if (c.kind == Kind::Label || c.kind == Kind::Button || c.kind == Kind::PictureButton || c.kind == Kind::TextBox) {
      const QString shown = c.kind == Kind::Label        ? static_cast<QLabel*>(w)->text()
                            : c.kind == Kind::TextBox    ? static_cast<QPlainTextEdit*>(w)->toPlainText()
                                                         : static_cast<QAbstractButton*>(w)->text();
      // Edits are left out: until their first SetText they read back through conversion of the
      // visible text.
      Remember(w, StoredText(c.text, c.codePage), shown);
    }
    if (c.kind == Kind::Label) {
      auto* l = static_cast<QLabel*>(w);
      // A box of two lines or more is a paragraph: its text wraps inside it.
      if (c.h >= 2 * l->fontMetrics().height()) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      }
      FitLabel(l);
    }
    // From here on Get finds the control, so later controls can name it as their parent. A
    // repeated name replaces the earlier widget in the map.
    widgets_[c.name] = w;
  }

  QWidget* Get(std::string_view name) const {
    auto it = widgets_.find(std::string(name));
    // Null both for an unknown name and for a widget Qt has already destroyed, as the map holds
    // guarded pointers.
    return it == widgets_.end() ? nullptr : it->second.data();
  }
  QTreeWidget* List(std::string_view name) const { return qobject_cast<QTreeWidget*>(Get(name)); }
  QTreeWidgetItem* Item(std::string_view list, int row) const {
    QTreeWidget* t = List(list);
    if (!t || row < 0 || row >= t->topLevelItemCount()) return nullptr;
    return t->topLevelItem(row);
  }
  CodePage CodePageOf(std::string_view name) const {
    const ControlLayout* c = LayoutOf(name);
    return c != nullptr ? c->codePage : CodePage::Big5;
  }
  const ControlLayout* LayoutOf(std::string_view name) const {
    for (const ControlLayout& c : layout_.controls)
      if (c.name == name) return &c;
    return nullptr;
  }

  FormLayout layout_;
  std::string pictureDir_;
  QPointer<QWidget> window_;
  QPixmap background_;
  QSystemTrayIcon* tray_ = nullptr;
  std::map<std::string, QPointer<QWidget>> widgets_;
  int quiet_ = 0;
};

// A TCP client on a Qt socket. Connecting blocks, whereas received bytes arrive through the event
// loop and are handed to Deliver.
class QtTcp : public TcpClient {
 public:
  QtTcp() {
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] {
      // Takes whatever has arrived so far. TCP keeps no message borders, so one delivery may hold
      // part of a message or several.
      const QByteArray bytes = socket_.readAll();
      if (!bytes.isEmpty()) Deliver(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    });
  }
  bool Connect(const std::string& host, int port) override {
    // Drops an earlier connection at once, along with its unsent bytes, so the client can be used
    // again.
    socket_.abort();
    // The cast to 16 bits below would wrap: 65537 would silently become port 1.
    if (port <= 0 || port > 65535) return false;
    socket_.connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
    // Blocks the calling thread for up to kConnectMs, five seconds, and returns false on refusal
    // or timeout.
    return socket_.waitForConnected(kConnectMs);
  }
  bool Connected() const override { return socket_.state() == QAbstractSocket::ConnectedState; }
  bool Send(std::string_view bytes) override {
    if (!Connected()) return false;
    const qint64 n = socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_.flush();
    // True means that the socket took all the bytes, not that the server received them. The flush
    // starts sending without waiting for the event loop.
    return n == static_cast<qint64>(bytes.size());
  }

 private:
  static constexpr int kConnectMs = 5000;
  QTcpSocket socket_;
};

}  // namespace

// The system services on the real desktop. Its flag `ending_` is set by EndProgram or by the
// application's closing signals, and program loops read it through Ending.
class QtSystem : public System {
 public:
  explicit QtSystem(std::string programDir) : programDir_(std::move(programDir)) {}
  ~QtSystem() override {
    // Destroying a thread that is still joinable would terminate the program. The join waits for
    // as long as the work runs, so a worker that does not return holds up the exit.
    for (std::thread& t : workers_)
      if (t.joinable()) t.join();
  }

  void Wait(int seconds) override {
    if (seconds <= 0 || ending_) return;
    // A nested loop instead of a sleep: windows stay alive and handlers and posted tasks run
    // during the wait, so the caller's state may have changed on return. EndProgram also ends this
    // loop, cutting the wait short.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  void HandlePendingEvents() override { QCoreApplication::processEvents(); }
  bool Ending() const override { return ending_; }
  void SetEnding() { ending_ = true; }
  void PostToWindowThread(std::function<void()> task) override {
    // Queued even when called from the window thread itself: the task runs in a later round of the
    // event loop, not inside this call. Workers use this to reach widgets, which may be touched on
    // the window thread only.
    QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
  }
  void StartWorker(std::function<void()> work) override { workers_.emplace_back(std::move(work)); }
  std::string ProgramDir() const override { return programDir_; }
  std::int64_t StartProgram(const std::string& path) override { return posix::StartProgram(path); }
  bool IsProcessRunning(std::int64_t pid) override { return posix::IsProcessRunning(pid); }
  Answer MessageBox(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                    std::size_t gbkFrom) override {
    const std::string defaultCaption = DefaultCaption();
    // The default caption is read as GBK, but a caption given by the caller as Big5.
    const QString shownCaption = caption.empty() ? Screen(defaultCaption, CodePage::Gbk) : Screen(caption);
    // Bytes before the split are Big5 and the rest GBK: with 10 bytes and gbkFrom 6, six and four.
    // The clamp makes a larger gbkFrom mean no GBK part and keeps substr from throwing. The split
    // must fall between characters.
    const std::size_t split = std::min(gbkFrom, text.size());
    const QString shownText = Screen(text.substr(0, split)) + Screen(text.substr(split), CodePage::Gbk);
    QMessageBox box(icon == Icon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, shownCaption, shownText,
                    buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    const int r = box.exec();
    if (buttons == Buttons::Ok) return Answer::Ok;
    // Anything but Yes counts as No, including closing the box with Escape.
    return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
  }
  std::unique_ptr<TcpClient> MakeTcpClient() override { return std::make_unique<QtTcp>(); }
  std::string ProgramFileName() const override {
    return programFileName_.empty() ? posix::ExecutableFileName() : programFileName_;
  }
  void SetProgramFileName(std::string name) { programFileName_ = std::move(name); }
  int CountProcessesNamed(std::string_view fileName) override { return posix::CountProcessesNamed(fileName); }
  void EndProgram(int code) override {
    // Set before the exit request, which returns to the caller: code still running in a handler or
    // loop can then see Ending at once.
    ending_ = true;
    QCoreApplication::exit(code);
  }
  void OpenUrl(const std::string& url) override { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }
  std::vector<ForeignWindow> TopLevelWindows() override { return desktop().TopLevelWindows(); }
  void PostClose(std::uint64_t window) override { desktop().PostClose(window); }
  void Activate(std::uint64_t window) override { desktop().Activate(window); }
  void ShowNormal(std::uint64_t window) override { desktop().ShowNormal(window); }
  void Hide(std::uint64_t window) override { desktop().Hide(window); }

 private:
  x11::Desktop& desktop() {
    // Built at the first foreign-window call, so a program that makes none does not create it.
    if (!desktop_) desktop_ = std::make_unique<x11::Desktop>();
    return *desktop_;
  }

  std::string programDir_;
  std::string programFileName_;
  bool ending_ = false;
  std::vector<std::thread> workers_;
  std::unique_ptr<x11::Desktop> desktop_;
};

QtBackend::QtBackend(int& argc, char** argv, std::string programDir)
    : app_(std::make_unique<QApplication>(argc, argv)), system_(std::make_unique<QtSystem>(std::move(programDir))) {
  QtSystem* sys = system_.get();
  // Closing the last window marks the program as ending, so a program loop that polls Ending can
  // stop even where EndProgram was not called.
  QObject::connect(app_.get(), &QGuiApplication::lastWindowClosed, app_.get(), [sys] { sys->SetEnding(); });
  QObject::connect(app_.get(), &QCoreApplication::aboutToQuit, app_.get(), [sys] { sys->SetEnding(); });
}

QtBackend::~QtBackend() {
  system_.reset();  // the workers end before the application does
  app_.reset();
}

std::unique_ptr<Form> QtBackend::MakeForm(const FormLayout& layout) {
  // Pictures come from the program's directory unless a picture directory has been set.
  return std::make_unique<QtForm>(layout, pictureDir_.empty() ? system_->ProgramDir() : pictureDir_);
}

System& QtBackend::system() { return *system_; }

void QtBackend::SetProgramFileName(std::string name) { system_->SetProgramFileName(std::move(name)); }

QWidget* QtBackend::Window(Form& form) {
  // Gives null for a form that another backend made, which Show and SaveScreenshot check for.
  auto* f = dynamic_cast<QtForm*>(&form);
  return f ? f->window() : nullptr;
}

void QtBackend::Show(Form& form) {
  QWidget* w = Window(form);
  if (!w) return;
  w->show();
  const std::string name = static_cast<QtForm&>(form).layout().name;
  Form* f = &form;
  // A zero timer fires Created from the event loop, after Show has returned. The window is the
  // timer's context, so if the form is destroyed first, the call is dropped and `f` is not used.
  // ShowModal differs in firing it directly.
  QTimer::singleShot(0, w, [f, name] { f->Fire(name, Event::Created); });
}

int QtBackend::Run(Form& form) {
  Show(form);
  // Returns the code passed to EndProgram, or 0 when the last window's closing ends the loop.
  return app_->exec();
}

bool QtBackend::SaveScreenshot(Form& form, const std::string& path) {
  QWidget* w = Window(form);
  return w != nullptr && w->grab().save(QString::fromStdString(path));
}

// Returns the exit code the caller should end with, 0 after help and 2 after a bad argument, or -1
// to carry on with `args` filled in.
int ParseProgramArgs(int argc, char** argv, void (*usage)(FILE*), ProgramArgs& args) {
  args.dir = crt::posix::ExecutableDir();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    }
    // An option without its value does not match here and ends in the usage branch: a final
    // "--dir" returns 2.
    if (a == "--dir" && i + 1 < argc) {
      args.dir = argv[++i];
    } else if (a == "--screenshot" && i + 1 < argc) {
      args.screenshot = argv[++i];
    } else {
      usage(stderr);
      return 2;
    }
  }
  return -1;
}

void AnnounceReady(Form& form, const ProgramArgs& args, const char* program, const std::string& readyLine) {
  // The picture is written before the ready line, so a process waiting for that line can open the
  // file at once. A failed write is reported but does not hold back the line.
  if (!args.screenshot.empty() && !QtBackend::SaveScreenshot(form, args.screenshot))
    std::fprintf(stderr, "%s: cannot write %s\n", program, args.screenshot.c_str());
  std::printf("%s\n", readyLine.c_str());
  // Output to a pipe is buffered, so without the flush a waiting reader might not see the line
  // while the program runs.
  std::fflush(stdout);
}

}  // namespace crt::qt

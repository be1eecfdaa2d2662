#include "companion/rt/qt/qt_backend.h"

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "companion/rt/x11/posix_programs.h"
#include "companion/rt/x11/x11_windows.h"
#include "engine/platform/os/text.h"

namespace crt::qt {

namespace {

QString Screen(std::string_view ansi) { return QString::fromStdString(os::Big5ToUtf8(ansi)); }
std::string Ansi(const QString& shown) { return os::Big5(shown.toStdString()); }
QString Source(const std::string& utf8) { return QString::fromStdString(utf8); }

constexpr int kRealText = Qt::UserRole;

class QtForm : public Form {
 public:
  explicit QtForm(const FormLayout& layout) : layout_(layout), window_(new QWidget) {
    window_->setObjectName(Source(layout.name));
    window_->setWindowTitle(Source(layout.title));
    window_->setFixedSize(layout.w, layout.h);
    window_->move(layout.x, layout.y);
    for (const ControlLayout& c : layout.controls) Build(c);
  }
  ~QtForm() override { delete window_.data(); }

  QWidget* window() const { return window_.data(); }
  const FormLayout& layout() const { return layout_; }

  std::string Text(std::string_view control) const override {
    QWidget* w = Get(control);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return Ansi(e->text());
    if (auto* l = qobject_cast<QLabel*>(w)) return Ansi(l->text());
    if (auto* b = qobject_cast<QPushButton*>(w)) return Ansi(b->text());
    return {};
  }
  void SetText(std::string_view control, std::string_view text) override {
    QWidget* w = Get(control);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(Screen(text));
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(Screen(text));
    else if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(Screen(text));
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
    Quiet q(this);
    auto* item = new QTreeWidgetItem(t);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return t->topLevelItemCount() - 1;
  }
  void DeleteRow(std::string_view list, int row) override {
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
    if (!item || !c || column < 0 || column >= static_cast<int>(c->columns.size())) return;
    Quiet q(this);
    item->setData(column, kRealText, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    const QString shown = Screen(text);
    item->setText(column, c->columns[static_cast<std::size_t>(column)].masked ? QString(shown.size(), u'*') : shown);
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
    return picked.isEmpty() ? -1 : t->indexOfTopLevelItem(picked.first());
  }
  void SelectRow(std::string_view list, int row) override {
    QTreeWidget* t = List(list);
    if (!t) return;
    t->clearSelection();
    if (QTreeWidgetItem* item = Item(list, row)) {
      item->setSelected(true);
      t->setCurrentItem(item);
    }
  }

 private:
  // Changes made by the program raise no user events.
  struct Quiet {
    explicit Quiet(const QtForm* f) : form(const_cast<QtForm*>(f)) { ++form->quiet_; }
    ~Quiet() { --form->quiet_; }
    QtForm* form;
  };

  void Build(const ControlLayout& c) {
    QWidget* w = nullptr;
    const std::string name = c.name;
    switch (c.kind) {
      case Kind::Label:
        w = new QLabel(Source(c.text), window_);
        break;
      case Kind::Edit:
      case Kind::PasswordEdit: {
        auto* e = new QLineEdit(Source(c.text), window_);
        if (c.kind == Kind::PasswordEdit) e->setEchoMode(QLineEdit::Password);
        w = e;
        break;
      }
      case Kind::Button: {
        auto* b = new QPushButton(Source(c.text), window_);
        QObject::connect(b, &QPushButton::clicked, b, [this, name] { Fire(name, Event::Click); });
        w = b;
        break;
      }
      case Kind::List: {
        auto* t = new QTreeWidget(window_);
        t->setRootIsDecorated(false);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setColumnCount(static_cast<int>(c.columns.size()));
        QStringList headers;
        for (const ColumnLayout& col : c.columns) headers << Source(col.header);
        t->setHeaderLabels(headers);
        for (std::size_t i = 0; i < c.columns.size(); ++i) t->setColumnWidth(static_cast<int>(i), c.columns[i].width);
        QObject::connect(t, &QTreeWidget::itemClicked, t, [this, name] { Fire(name, Event::Click); });
        QObject::connect(t, &QTreeWidget::itemChanged, t, [this, name](QTreeWidgetItem*, int column) {
          if (quiet_ == 0 && column == 0) Fire(name, Event::CheckToggled);
        });
        w = t;
        break;
      }
    }
    w->setObjectName(Source(c.name));
    w->setGeometry(c.x, c.y, c.w, c.h);
    widgets_[c.name] = w;
  }

  QWidget* Get(std::string_view name) const {
    auto it = widgets_.find(std::string(name));
    return it == widgets_.end() ? nullptr : it->second.data();
  }
  QTreeWidget* List(std::string_view name) const { return qobject_cast<QTreeWidget*>(Get(name)); }
  QTreeWidgetItem* Item(std::string_view list, int row) const {
    QTreeWidget* t = List(list);
    if (!t || row < 0 || row >= t->topLevelItemCount()) return nullptr;
    return t->topLevelItem(row);
  }
  const ControlLayout* LayoutOf(std::string_view name) const {
    for (const ControlLayout& c : layout_.controls)
      if (c.name == name) return &c;
    return nullptr;
  }

  FormLayout layout_;
  QPointer<QWidget> window_;
  std::map<std::string, QPointer<QWidget>> widgets_;
  int quiet_ = 0;
};

}  // namespace

class QtSystem : public System {
 public:
  explicit QtSystem(std::string programDir) : programDir_(std::move(programDir)) {}
  ~QtSystem() override {
    for (std::thread& t : workers_)
      if (t.joinable()) t.join();
  }

  void Wait(int seconds) override {
    if (seconds <= 0 || ending_) return;
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  void HandlePendingEvents() override { QCoreApplication::processEvents(); }
  bool Ending() const override { return ending_; }
  void SetEnding() { ending_ = true; }
  void PostToWindowThread(std::function<void()> task) override {
    QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
  }
  void StartWorker(std::function<void()> work) override { workers_.emplace_back(std::move(work)); }
  std::string ProgramDir() const override { return programDir_; }
  std::int64_t StartProgram(const std::string& path) override { return posix::StartProgram(path); }
  bool IsProcessRunning(std::int64_t pid) override { return posix::IsProcessRunning(pid); }
  std::vector<ForeignWindow> TopLevelWindows() override { return desktop().TopLevelWindows(); }
  void PostClose(std::uint64_t window) override { desktop().PostClose(window); }
  void Activate(std::uint64_t window) override { desktop().Activate(window); }
  void ShowNormal(std::uint64_t window) override { desktop().ShowNormal(window); }
  void Hide(std::uint64_t window) override { desktop().Hide(window); }

 private:
  x11::Desktop& desktop() {
    if (!desktop_) desktop_ = std::make_unique<x11::Desktop>();
    return *desktop_;
  }

  std::string programDir_;
  bool ending_ = false;
  std::vector<std::thread> workers_;
  std::unique_ptr<x11::Desktop> desktop_;
};

QtBackend::QtBackend(int& argc, char** argv, std::string programDir)
    : app_(std::make_unique<QApplication>(argc, argv)), system_(std::make_unique<QtSystem>(std::move(programDir))) {
  QtSystem* sys = system_.get();
  QObject::connect(app_.get(), &QGuiApplication::lastWindowClosed, app_.get(), [sys] { sys->SetEnding(); });
  QObject::connect(app_.get(), &QCoreApplication::aboutToQuit, app_.get(), [sys] { sys->SetEnding(); });
}

QtBackend::~QtBackend() {
  system_.reset();  // the workers end before the application does
  app_.reset();
}

std::unique_ptr<Form> QtBackend::MakeForm(const FormLayout& layout) { return std::make_unique<QtForm>(layout); }

System& QtBackend::system() { return *system_; }

QWidget* QtBackend::Window(Form& form) {
  auto* f = dynamic_cast<QtForm*>(&form);
  return f ? f->window() : nullptr;
}

void QtBackend::Show(Form& form) {
  QWidget* w = Window(form);
  if (!w) return;
  w->show();
  const std::string name = static_cast<QtForm&>(form).layout().name;
  Form* f = &form;
  QTimer::singleShot(0, w, [f, name] { f->Fire(name, Event::Created); });
}

int QtBackend::Run(Form& form) {
  Show(form);
  return app_->exec();
}

bool QtBackend::SaveScreenshot(Form& form, const std::string& path) {
  QWidget* w = Window(form);
  return w != nullptr && w->grab().save(QString::fromStdString(path));
}

}  // namespace crt::qt

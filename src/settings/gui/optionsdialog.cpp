/*
 * Builds the options dialog from a row table: each row names its page, group, kind of control,
 * object name and the Settings member it edits. buildPages makes tabs, group boxes and widgets
 * named after their rows. From then on every method finds widgets by name through control(). fill
 * copies Settings into the widgets, and connectRules then ties widgets to each other, so fill's
 * own changes set off none of those rules. apply checks the login and proxy texts, copies the
 * widgets back into Settings, saves them through SettingsStore and emits applied().
 */
#include "settings/gui/optionsdialog.h"

#include "crawl/rendermodule.h"
#include "platform/settingsstore.h"
#include "settings/gui/optionstable.h"
#include "settings/gui/thumbnailsizebox.h"
#include "settings/settings.h"
#include "settings/settingtable.h"
#include "update/helppages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QStorageInfo>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>

// Shared by every dialog: apply sets it to 1, while Cancel and Esc set it to 0 through reject.
int OptionsDialog::s_okAnswer = 0;

namespace {

using Row = OptionsRow;
using Kind = OptionsRow::Kind;
using namespace OptionsTable;

// Two null names mean two ungrouped rows and count as the same group; one null and one named never
// match.
bool sameGroup(const char *a, const char *b)
{
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// A row without that text gives an empty QString.
QString text(const char *latin)
{
    return latin ? QString::fromLatin1(latin) : QString();
}

// Characters a subdirectory name may not hold; apply stores "mypic" when the name has one, or when
// it is blank.
const QString SubdirectoryRefused = QStringLiteral("\"*/:<>?\\|");

} // namespace

// The order matters: fill and connectRules look widgets up by the names buildPages gives them.
OptionsDialog::OptionsDialog(Settings &settings, const QString &workingFolder, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settings(settings), m_workingFolder(workingFolder)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Options"));
    buildPages();
    fill();
    connectRules();
}

OptionsDialog::~OptionsDialog()
{
    // The next dialog opens on this tab; fill clamps it into the current tab count.
    m_settings.optionsPage = m_pages->currentIndex();
}

template <typename T> T *OptionsDialog::control(const char *name) const
{
    // Gives null when no child has that name and type, so the name must be one that buildPages
    // set.
    return findChild<T *>(QString::fromLatin1(name));
}

void OptionsDialog::buildPages()
{
    auto *outer = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Every page caption in sight: the dialog widens rather than scroll them.
    m_pages->setUsesScrollButtons(false);
    outer->addWidget(m_pages);

    // Indexed by row.page, in caption order, so each row's page must be below the number of
    // captions.
    QList<QVBoxLayout *> pageLayouts;
    for (const char *caption : pageCaptions()) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(pageLayouts.size() + 1));
        pageLayouts << new QVBoxLayout(page);
        m_pages->addTab(page, text(caption));
    }

    // A row joins the grid of the row before it; a new grid is started whenever the page or group
    // changes.
    QGridLayout *grid = nullptr;
    const Row *previous = nullptr;
    int gridRow = -1;
    for (const Row &row : rows()) {
        // Rows of one group must follow each other; a group that appears again further on gets a
        // second box with the same title.
        if (!previous || previous->page != row.page || !sameGroup(previous->group, row.group)) {
            grid = startGroup(row, pageLayouts[row.page]);
            gridRow = -1;
            // A Thumbnails row hands its whole group box to ThumbnailSizeBox, which fill and apply
            // then read and write directly.
            if (row.kind == Kind::Thumbnails) {
                auto *group = qobject_cast<QGroupBox *>(grid->parentWidget());
                group->setObjectName(text(row.name));
                m_thumbnailSize = new ThumbnailSizeBox(group);
                previous = &row;
                continue;
            }
        }
        previous = &row;
        // gridRow starts at -1, so the first row of a group lands on grid row 0; a sameRow row
        // shares the row of the one before it.
        if (!row.sameRow)
            ++gridRow;
        addControl(row, grid, gridRow);
    }
    // The stretch pushes each page's groups to the top instead of spreading them over the page.
    for (QVBoxLayout *layout : std::as_const(pageLayouts))
        layout->addStretch(1);

    // Only digits fit a port; the range is checked at OK.
    control<QLineEdit>("Edit5")->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this));
    // Disabled here and never enabled anywhere in this dialog.
    control<QCheckBox>("CheckBox12")->setEnabled(false);

    // Placed below the tabs, so it can be seen from every page.
    m_showBeforeDownload = new QCheckBox(QStringLiteral("Show this form before download"), this);
    m_showBeforeDownload->setObjectName(QStringLiteral("CheckBox6"));
    outer->addWidget(m_showBeforeDownload);
    outer->addLayout(buildButtons());

    // The old client area is the least size; larger fonts or scales get room.
    setMinimumSize(387, 436);
    // A fixed size constraint makes the dialog as large as its layout asks for, and it cannot be
    // resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

// A row with a group title gets a QGroupBox; without one it gets a plain widget with no margins.
// The row's hidden flag hides the whole box.
QGridLayout *OptionsDialog::startGroup(const OptionsRow &row, QVBoxLayout *pageLayout)
{
    QWidget *page = pageLayout->parentWidget();
    QWidget *box = row.group ? new QGroupBox(text(row.group), page) : new QWidget(page);
    box->setVisible(!row.hidden);
    pageLayout->addWidget(box);
    auto *grid = new QGridLayout(box);
    if (!row.group)
        grid->setContentsMargins(0, 0, 0, 0);
    // Spin boxes and check boxes keep their own width; a group with a
    // text box or slider gives it the room instead.
    grid->setColumnStretch(3, 1);
    return grid;
}

// Grid columns: 0 label, 1 widget, 2 unit, 3 spare room. A widget that is not a spin box takes the
// stretch in column 1 from column 3, so it widens. A labelled row with a unit uses column 1 only;
// without a unit it spans columns 1 and 2; without a label it spans 0 to 2.
void OptionsDialog::addLabelled(const OptionsRow &row, QWidget *widget, QGridLayout *grid, int gridRow)
{
    QWidget *box = grid->parentWidget();
    const QString name = text(row.name);
    widget->setObjectName(name);
    if (row.kind != Kind::Spin) {
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 0);
    }
    if (row.text) {
        auto *label = new QLabel(text(row.text), box);
        label->setBuddy(widget);
        grid->addWidget(label, gridRow, 0);
        // A left click on this label applies the settings (see eventFilter).
        if (name == u"SpinEdit6") {
            m_maxLabel = label;
            label->installEventFilter(this);
        }
        grid->addWidget(widget, gridRow, 1, 1, row.unit ? 1 : 2);
    } else {
        grid->addWidget(widget, gridRow, 0, 1, 3);
    }
    // A slider shows its unit beside its value label, which addSlider places.
    if (row.unit && row.kind != Kind::Slider)
        grid->addWidget(new QLabel(text(row.unit), box), gridRow, 2);
}

void OptionsDialog::addControl(const OptionsRow &row, QGridLayout *grid, int gridRow)
{
    QWidget *box = grid->parentWidget();
    switch (row.kind) {
    case Kind::Spin: {
        auto *spin = new QSpinBox(box);
        // The range comes from the setting's own table row, looked up by the member pointer; that
        // lookup must succeed.
        const SettingRow *setting = SettingTable::find(row.number);
        spin->setRange(setting->min, setting->max);
        spin->setSingleStep(row.step);
        addLabelled(row, spin, grid, gridRow);
        break;
    }
    case Kind::Slider:
        addSlider(row, grid, gridRow);
        break;
    case Kind::Edit:
    case Kind::Password: {
        auto *edit = new QLineEdit(box);
        if (row.kind == Kind::Password)
            edit->setEchoMode(QLineEdit::Password);
        addLabelled(row, edit, grid, gridRow);
        break;
    }
    case Kind::Combo: {
        auto *combo = new QComboBox(box);
        combo->setEditable(true);
        // Editable, so an agent outside the list can be typed; fill puts the stored agent in as
        // edit text.
        combo->addItems(agentList());
        // The list is long; the box should not grow to its longest entry.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(20);
        addLabelled(row, combo, grid, gridRow);
        break;
    }
    // The item index stands for the setting's value minus its minimum; fill and apply convert both
    // ways.
    case Kind::Choice: {
        auto *combo = new QComboBox(box);
        for (const char *item : row.choices)
            combo->addItem(text(item));
        addLabelled(row, combo, grid, gridRow);
        break;
    }
    case Kind::Check:
    case Kind::Radio:
    case Kind::Button:
    case Kind::Note:
        addPlain(row, grid, gridRow);
        break;
    case Kind::List:
        addParameterList(row, grid, gridRow);
        break;
    // The value label stays empty here; showFreeSpace fills it.
    case Kind::FreeSpace: {
        grid->addWidget(new QLabel(text(row.text), box), gridRow, 0);
        auto *value = new QLabel(box);
        value->setObjectName(text(row.name));
        grid->addWidget(value, gridRow, 1, 1, 2);
        break;
    }
    // Handled in buildPages, where its whole group is made.
    case Kind::Thumbnails:
        break;
    }
}

// The value label is named Label16, and fill and the TrackBar2 handler look it up by that name.
void OptionsDialog::addSlider(const OptionsRow &row, QGridLayout *grid, int gridRow)
{
    QWidget *box = grid->parentWidget();
    auto *slider = new QSlider(Qt::Horizontal, box);
    const SettingRow *setting = SettingTable::find(row.number);
    slider->setRange(setting->min, setting->max);
    addLabelled(row, slider, grid, gridRow);
    auto *shown = new QWidget(box);
    auto *line = new QHBoxLayout(shown);
    line->setContentsMargins(0, 0, 0, 0);
    auto *value = new QLabel(shown);
    value->setObjectName(QStringLiteral("Label16"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for four digits, so the slider does not jump as the number changes width.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("3000")));
    line->addWidget(value);
    line->addWidget(new QLabel(text(row.unit), shown));
    grid->addWidget(shown, gridRow, 2);
}

void OptionsDialog::addPlain(const OptionsRow &row, QGridLayout *grid, int gridRow)
{
    QWidget *box = grid->parentWidget();
    QWidget *widget = nullptr;
    if (row.kind == Kind::Check)
        widget = new QCheckBox(text(row.text), box);
    else if (row.kind == Kind::Radio)
        widget = new QRadioButton(text(row.text), box);
    else if (row.kind == Kind::Button)
        widget = new QPushButton(text(row.text), box);
    else
        widget = new QLabel(text(row.text), box);
    widget->setObjectName(text(row.name));
    widget->setVisible(!row.hidden);
    // The row gives the column and span, so plain rows can share a grid row side by side.
    grid->addWidget(widget, gridRow, row.column, 1, row.span);
}

void OptionsDialog::addParameterList(const OptionsRow &row, QGridLayout *grid, int gridRow)
{
    auto *list = new QListWidget(grid->parentWidget());
    list->setObjectName(text(row.name));
    // Every item starts unchecked and is checkable by the user.
    const auto items = systemParameterItems();
    for (const char *item : items) {
        auto *entry = new QListWidgetItem(text(item), list);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    // All five rows in sight, with room for the frame at any scale.
    list->setFixedHeight(list->sizeHintForRow(0) * int(items.size()) + 2 * list->frameWidth() + 8);
    grid->addWidget(list, gridRow, 0, 1, 4);
}

QHBoxLayout *OptionsDialog::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    auto *help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("HelpButton"));
    // Help and Cancel are not auto-default, so Enter keeps reaching Ok even while they have focus.
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(helpPage())); });
    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &OptionsDialog::okClicked);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &OptionsDialog::cancelClicked);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

void OptionsDialog::fill()
{
    auto *agent = control<QComboBox>("ComboBox1");
    agent->setEditText(m_settings.agent);
    // The thumbnail size is not in the row loop, so it is set here.
    m_thumbnailSize->setSize(m_settings.tw, m_settings.th);

    for (const Row &row : rows()) {
        QWidget *widget = control<QWidget>(row.name);
        // The member pointers pick the field: number for int settings, flag for bool, line for
        // QString.
        if (row.number) {
            if (auto *spin = qobject_cast<QSpinBox *>(widget))
                spin->setValue(m_settings.*row.number);
            else if (auto *slider = qobject_cast<QSlider *>(widget))
                slider->setValue(m_settings.*row.number);
            else if (auto *combo = qobject_cast<QComboBox *>(widget))
                combo->setCurrentIndex(m_settings.*row.number - SettingTable::find(row.number)->min);
        } else if (row.flag) {
            qobject_cast<QCheckBox *>(widget)->setChecked(m_settings.*row.flag);
        } else if (row.line) {
            qobject_cast<QLineEdit *>(widget)->setText(m_settings.*row.line);
        }
    }
    // For example, a stored 9 with six tabs opens tab 5; a negative value opens tab 0.
    m_pages->setCurrentIndex(qBound(0, m_settings.optionsPage, m_pages->count() - 1));
    showFreeSpace();
    control<QLineEdit>("Edit2")->setText(m_settings.loginUser);
    control<QLineEdit>("MaskEdit1")->setText(m_settings.loginPassword);
    control<QLineEdit>("Edit1")->setText(m_settings.picturesRoot);
    control<QLineEdit>("Edit1")->setCursorPosition(0);
    // Set by hand, since the valueChanged link that keeps it current is only made in connectRules.
    control<QLabel>("Label16")->setText(QString::number(control<QSlider>("TrackBar2")->value()));
    control<QRadioButton>(m_settings.save_mode == 0 ? "RadioButton1" : "RadioButton2")->setChecked(true);
    control<QRadioButton>(m_settings.urllink ? "RadioButton3" : "RadioButton4")->setChecked(true);
    control<QCheckBox>("CheckBox15")->setChecked(m_settings.png);
    m_showBeforeDownload->setChecked(m_settings.isshowoption);
    // The toggled links are made later, so the setChecked calls above have not yet enabled or
    // disabled anything.
    updateEnabling();
    showRenderAvailability();
}

void OptionsDialog::connectRules()
{
    // The clicked links below fire only on user clicks, not on setChecked, so fill does not set
    // them off.
    connect(control<QCheckBox>("CheckBox3"), &QCheckBox::toggled, this, &OptionsDialog::updateEnabling);
    connect(control<QCheckBox>("CheckBox10"), &QCheckBox::toggled, this, &OptionsDialog::updateEnabling);
    connect(control<QComboBox>("RunPageScripts"), &QComboBox::currentIndexChanged, this,
            &OptionsDialog::showRenderAvailability);

    auto *jpeg = control<QCheckBox>("CheckBox1");
    auto *gif = control<QCheckBox>("CheckBox2");
    // At least one of CheckBox1 and CheckBox2 stays checked: clearing CheckBox1 while CheckBox2 is
    // clear checks CheckBox1 again.
    connect(jpeg, &QCheckBox::clicked, this, [jpeg, gif] {
        if (!jpeg->isChecked() && !gif->isChecked())
            jpeg->setChecked(true);
    });
    // When CheckBox1 is clear, a click on CheckBox2 or CheckBox15 leaves CheckBox2 checked.
    for (auto *box : {gif, control<QCheckBox>("CheckBox15")})
        connect(box, &QCheckBox::clicked, this, [jpeg, gif] {
            if (!jpeg->isChecked())
                gif->setChecked(true);
        });

    auto *root = control<QLineEdit>("Edit1");
    // Every edit is undone, and the stored root is shown again with an explanation. The revert
    // sets off textChanged once more, and the equality check ends it there.
    connect(root, &QLineEdit::textChanged, this, [this, root](const QString &now) {
        if (now == m_settings.picturesRoot)
            return;
        root->setText(m_settings.picturesRoot);
        QMessageBox::information(this, windowTitle(), rootDirectoryText());
    });

    auto *timeout = control<QSlider>("TrackBar2");
    connect(timeout, &QSlider::valueChanged, this,
            [this](int value) { control<QLabel>("Label16")->setText(QString::number(value)); });

    // Raises SpinEdit10 to 1 only when it is 0; any other value stays.
    connect(control<QPushButton>("BitBtn1"), &QPushButton::clicked, this, [this] {
        auto *extended = control<QSpinBox>("SpinEdit10");
        if (extended->value() == 0)
            extended->setValue(1);
    });
    // Sets SpinEdit5 to 3.
    connect(control<QPushButton>("SpeedButton3"), &QPushButton::clicked, this,
            [this] { control<QSpinBox>("SpinEdit5")->setValue(3); });
}

void OptionsDialog::showFreeSpace()
{
    // Whole megabytes of 1048576 bytes, then the rest divided by 104858 gives the tenths digit.
    // For example, 5500000 bytes show as "5.2 MB". A negative answer shows as "0.0 MB".
    const qint64 bytes = qMax<qint64>(0, QStorageInfo(m_workingFolder).bytesAvailable());
    control<QLabel>("Label8")->setText(
        QStringLiteral("%1.%2 MB").arg(bytes / 1048576).arg(bytes % 1048576 / 104858));
}

void OptionsDialog::updateEnabling()
{
    // The proxy fields follow CheckBox3, and Edit3 and Edit7 follow CheckBox10.
    const bool proxy = control<QCheckBox>("CheckBox3")->isChecked();
    for (const char *name : {"Edit4", "Edit5", "Edit6", "MaskEdit2"})
        control<QLineEdit>(name)->setEnabled(proxy);
    const bool limited = control<QCheckBox>("CheckBox10")->isChecked();
    for (const char *name : {"Edit3", "Edit7"})
        control<QLineEdit>(name)->setEnabled(limited);
}

// Asked only when a choice needs the renderer: the question loads it, and
// with it the web engine's libraries.
void OptionsDialog::showRenderAvailability()
{
    auto *note = control<QLabel>("RunPageScriptsUnavailable");
    Result available = Result::success();
    // Index 0 needs no renderer, so the module stays unloaded and no note is shown.
    if (control<QComboBox>("RunPageScripts")->currentIndex() > 0)
        available = RenderModule::available();
    note->setText(available ? QString() : QStringLiteral("Unavailable here: ") + available.message);
    note->setWordWrap(true);
    note->setVisible(!available);
}

QString OptionsDialog::helpPage()
{
    // The global helpPage, not this static member of the same name.
    return ::helpPage(QStringLiteral("subdirectory.html"));
}

void OptionsDialog::setThumbnailLink(bool on)
{
    // CheckBox4 holds this value; the row loop in fill and apply does not handle it here.
    control<QCheckBox>("CheckBox4")->setChecked(on);
}

bool OptionsDialog::thumbnailLink() const
{
    return control<QCheckBox>("CheckBox4")->isChecked();
}

// On the first refusal it switches to the LogIn page, focuses the field, warns and returns false,
// and nothing is saved.
bool OptionsDialog::loginAndProxyStorable()
{
    // The login and proxy texts are packed between "|" marks without escaping,
    // so a "|" would shift every field after it.
    for (const char *name : {"Edit2", "MaskEdit1", "Edit4", "Edit5", "Edit6", "MaskEdit2"}) {
        auto *edit = control<QLineEdit>(name);
        if (edit->text().contains(u'|')) {
            m_pages->setCurrentIndex(LogIn);
            edit->setFocus();
            QMessageBox::warning(this, windowTitle(), barRefusedText());
            return false;
        }
    }
    auto *port = control<QLineEdit>("Edit5");
    bool number = false;
    const int value = port->text().toInt(&number);
    // An empty port is allowed. The validator lets through up to five digits, so "0" or "70000" is
    // refused here, outside 1 to 65535.
    if (!port->text().isEmpty() && (!number || value < 1 || value > 65535)) {
        m_pages->setCurrentIndex(LogIn);
        port->setFocus();
        QMessageBox::warning(this, windowTitle(), portRefusedText());
        return false;
    }
    return true;
}

bool OptionsDialog::apply()
{
    // Checked before anything is written, so a refused value leaves Settings as it was.
    if (!loginAndProxyStorable())
        return false;
    Settings &s = m_settings;
    s.agent = control<QComboBox>("ComboBox1")->currentText();
    s.autoDetect = control<QCheckBox>("CheckBox11")->isChecked();
    const QString subdirectory = control<QLineEdit>("Edit9")->text();
    bool usable = !subdirectory.trimmed().isEmpty();
    for (QChar c : SubdirectoryRefused)
        usable = usable && !subdirectory.contains(c);
    s.urlIncludeText = control<QLineEdit>("Edit8")->text();
    // The answer is set before the row loop and the save below.
    setOkAnswer(1);
    s.isshowoption = m_showBeforeDownload->isChecked();

    for (const Row &row : rows()) {
        QWidget *widget = control<QWidget>(row.name);
        if (row.number) {
            if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
                // A box left empty or half typed counts as its minimum.
                if (!spin->hasAcceptableInput())
                    spin->setValue(spin->minimum());
                // The corrected value is also shown in the box.
                s.*row.number = spin->value();
            } else if (auto *slider = qobject_cast<QSlider *>(widget)) {
                s.*row.number = slider->value();
            } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                s.*row.number = combo->currentIndex() + SettingTable::find(row.number)->min;
            }
        } else if (row.flag) {
            s.*row.flag = qobject_cast<QCheckBox *>(widget)->isChecked();
        } else if (row.line) {
            s.*row.line = qobject_cast<QLineEdit *>(widget)->text();
        }
    }
    // Set after the row loop, so this value is the one kept even if a row writes the same member.
    s.subdirectory = usable ? subdirectory : QStringLiteral("mypic");
    s.picturesRoot = control<QLineEdit>("Edit1")->text();
    s.save_mode = control<QRadioButton>("RadioButton1")->isChecked() ? 0 : 1;

    const QString user = control<QLineEdit>("Edit2")->text();
    const QString password = control<QLineEdit>("MaskEdit1")->text();
    // With both blank, login goes off and the stored user and password stay as they were.
    if (user.trimmed().isEmpty() && password.trimmed().isEmpty()) {
        s.login = false;
    } else {
        s.login = true;
        s.loginUser = user;
        s.loginPassword = password;
    }
    s.urllink = control<QRadioButton>("RadioButton3")->isChecked();
    s.tw = m_thumbnailSize->width();
    s.th = m_thumbnailSize->height();

    SettingsStore store;
    s.saveWindowSettingsFromOptions(store);
    s.saveSearchSettingsFromOptions(store);
    // Written to the store before applied() is emitted, so receivers see the settings already
    // saved.
    store.sync();
    Q_EMIT applied();
    return true;
}

void OptionsDialog::okClicked()
{
    if (apply())
        accept();
}

void OptionsDialog::cancelClicked()
{
    reject();
}

// The title-bar path is told apart by the flag that closeEvent sets around QDialog::closeEvent,
// which calls this.
void OptionsDialog::reject()
{
    // Cancel and Esc answer 0; the title-bar button leaves the answer as it was.
    if (!m_closingByTitleBar)
        setOkAnswer(0);
    QDialog::reject();
}

void OptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen, not over the main window.
    if (!event->spontaneous() && screen())
        move(screen()->availableGeometry().center() - rect().center());
}

// The flag is cleared again, so a later Cancel or Esc still sets the answer to 0.
void OptionsDialog::closeEvent(QCloseEvent *event)
{
    m_closingByTitleBar = true;
    QDialog::closeEvent(event);
    m_closingByTitleBar = false;
}

bool OptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A left release on SpinEdit6's label applies the settings without closing the dialog.
    // Returning true consumes the click, and a refused apply only leaves its warning.
    if (watched == m_maxLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        apply();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

/*
 * Builds the settings page and keeps it in step with KX::GlobalConfig and PPathManager. The
 * constructor lays out the controls, fills them from the stored settings and only then connects
 * them, so loading writes nothing back. Afterwards the slots save what the user changes; the
 * scaling and compatibility slots first show a message box and save in its callback. Those
 * callbacks hold a QPointer, because the page may be gone by the time they run. Cleaning the cache
 * disables its button until the manager's finished signal arrives.
 */
#include "psystemsettingwidget.h"

#include "custommsgbox.h"
#include "globalconfig.h"
#include "klocale.h"
#include "mainwindowscalingsupport.h"
#include "pcombobox.h"
#include "ppathmanager.h"
#include "puclickewidget.h"
#include "puengine.h"
#include "toastwidget.h"

#include <QDesktopServices>
#include <QPointer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QString text(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// The theme colour is looked up when the string is built, so a label keeps that colour until its
// style sheet is set again.
QString labelStyle(int weight, const char *color)
{
    return QStringLiteral("QLabel{color: %1;font-size: 14px;font-weight:%2;line-height:20px;}")
        .arg(PUEngine::getThemeColor(QLatin1String(color)))
        .arg(weight);
}

// The size is fixed, so a longer caption is cut off instead of stretching the row; the cache row
// passes 56 by 20 in place of the default.
QLabel *newLabel(const QString &text, const QString &style, QWidget *parent, QSize size = QSize(126, 20))
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    label->setFixedSize(size);
    return label;
}

// The trailing stretch takes the spare width and keeps the widget at the left. The returned row
// has no parent yet: the caller must hand it to addLayout, which takes ownership.
QHBoxLayout *rowOf(QWidget *widget)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(widget);
    row->addStretch();
    return row;
}

// Each entry carries its stored number under kValueRole, so rows can be reordered without changing
// what is saved. Call this before the box's slot is connected: clear and addItem run with signals
// on, and only the selection below is silent.
void fillBox(PComboBox *box, const QList<QPair<QString, int>> &items, int stored)
{
    box->clear();
    for (const auto &item : items) {
        box->addItem(item.first);
        box->setItemData(box->count() - 1, item.second, PSystemSettingWidget::kValueRole);
    }
    // Selecting what is stored writes nothing back.
    const bool blocked = box->blockSignals(true);
    // The search goes by value, not by row: with HD as 0 and SD as 1, a stored 1 selects the
    // second row. A stored value without an entry leaves the selection as filling left it.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i, PSystemSettingWidget::kValueRole).toInt() == stored) {
            box->setCurrentIndex(i);
            break;
        }
    }
    box->blockSignals(blocked);
}
} // namespace

PSystemSettingWidget::PSystemSettingWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PSystemSettingWidget"));
    resize(540, 496);
    setMinimumHeight(495);
    // Both paths must be set before setOptionPair runs further down, as it puts one of them into
    // each option's icon.
    m_unselectedIcon = PUEngine::getSkinPath(QStringLiteral("://style/svg/Common/clickselect_nor.svg"));
    m_selectedIcon = PUEngine::getSkinPath(QStringLiteral("://style/svg/Common/clickselect_selected.svg"));
    const QString heading = labelStyle(500, "#333333");
    const QString item = labelStyle(400, "#666666");

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 20, 0);
    column->setSpacing(0);

    column->addLayout(rowOf(newLabel(QStringLiteral("本地录像"), heading, this)));
    column->addSpacing(10);
    column->addLayout(rowOf(newLabel(QStringLiteral("本地录像存放位置"), item, this)));
    column->addSpacing(6);

    auto *fileSelect = new QWidget(this);
    fileSelect->setObjectName(QStringLiteral("widgetFileSelect"));
    fileSelect->setAttribute(Qt::WA_StyledBackground);
    fileSelect->setMinimumHeight(34);
    auto *fileRow = new QHBoxLayout(fileSelect);
    fileRow->setContentsMargins(6, 0, 2, 0);
    fileRow->setSpacing(0);
    auto *folder = new QLabel(fileSelect);
    folder->setFixedSize(22, 22);
    folder->setScaledContents(true);
    folder->setPixmap(QPixmap(QStringLiteral("://style/svg/Common/icon_Folder.svg")));
    m_pathEdit = new QLineEdit(fileSelect);
    m_pathEdit->setObjectName(QStringLiteral("lineEditFilePath"));
    // Typing is ruled out, so the folder shown changes only through slotChangeFilePath, which
    // saves it as well.
    m_pathEdit->setReadOnly(true);
    fileRow->addWidget(folder);
    fileRow->addSpacing(10);
    fileRow->addWidget(m_pathEdit);
    m_changeBtn = new QPushButton(QStringLiteral("修改"), this);
    m_openBtn = new QPushButton(QStringLiteral("打开"), this);
    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(10);
    pathRow->addWidget(fileSelect);
    for (QPushButton *button : {m_changeBtn, m_openBtn}) {
        button->setFixedSize(50, 34);
        pathRow->addWidget(button);
    }
    column->addLayout(pathRow);
    column->addSpacing(10);

    column->addLayout(rowOf(newLabel(QStringLiteral("本地录像分辨率"), item, this)));
    column->addSpacing(6);
    m_resolutionBox = new PComboBox(this);
    m_resolutionBox->setFixedSize(380, 34);
    column->addLayout(rowOf(m_resolutionBox));
    column->addSpacing(12);
    column->addLayout(rowOf(newLabel(QStringLiteral("本地录像格式"), item, this)));
    column->addSpacing(6);
    m_formatBox = new PComboBox(this);
    m_formatBox->setFixedSize(380, 34);
    column->addLayout(rowOf(m_formatBox));
    column->addSpacing(20);

    column->addLayout(rowOf(newLabel(QStringLiteral("清除缓存"), heading, this)));
    column->addSpacing(10);
    auto *cacheRow = new QHBoxLayout;
    cacheRow->setSpacing(0);
    // Caption 56, gap 224 and size label 100 add up to 380, the width of the two combo boxes, so
    // the size ends at their right edge.
    cacheRow->addWidget(newLabel(QStringLiteral("存储空间"), item, this, QSize(56, 20)));
    cacheRow->addSpacing(224);
    m_cacheLabel = new QLabel(this);
    m_cacheLabel->setObjectName(QStringLiteral("labelCacheSpace"));
    m_cacheLabel->setFixedSize(100, 28);
    m_cacheLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_cacheLabel->setStyleSheet(
        QStringLiteral("QLabel{background-color:%1;color: %2;font-size: 20px;font-weight:500;line-height:28px;}")
            .arg(PUEngine::getThemeColor(QStringLiteral("#FFFFFF")), PUEngine::getThemeColor(QStringLiteral("#03B5AD"))));
    cacheRow->addWidget(m_cacheLabel);
    cacheRow->addSpacing(11);
    m_cleanBtn = new QPushButton(QStringLiteral("清理缓存"), this);
    m_cleanBtn->setFixedWidth(80);
    m_cleanBtn->setMaximumHeight(34);
    cacheRow->addWidget(m_cleanBtn);
    cacheRow->addStretch();
    column->addLayout(cacheRow);
    column->addSpacing(15);

    column->addLayout(rowOf(newLabel(QStringLiteral("高级设置"), heading, this)));
    column->addSpacing(10);
    // Takes the addresses of the member pointers, because the options are created in here and the
    // members must point at them before setOptionPair and the connections use them.
    const auto optionRow = [this, column, item](const QString &caption, PUClickeWidget **on, PUClickeWidget **off) {
        column->addLayout(rowOf(newLabel(caption, item, this)));
        column->addSpacing(6);
        *on = makeOption(QStringLiteral("打开"), this);
        *off = makeOption(QStringLiteral("关闭"), this);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(*on);
        row->addSpacing(24);
        row->addWidget(*off);
        row->addStretch();
        column->addLayout(row);
    };
    optionRow(QStringLiteral("系统缩放"), &m_dpiOn, &m_dpiOff);
    column->addSpacing(10);
    optionRow(QStringLiteral("兼容模式"), &m_glOn, &m_glOff);
    column->addSpacing(23);
    column->addStretch();

    for (QPushButton *button : {m_changeBtn, m_openBtn, m_cleanBtn}) {
        button->setObjectName(QStringLiteral("CommonBtn2"));
        button->setCursor(Qt::PointingHandCursor);
    }
    for (PComboBox *box : {m_resolutionBox, m_formatBox}) {
        box->setObjectName(QStringLiteral("PComboBox"));
        // The new view is installed before it is named, since view() returns the one the box uses
        // at that moment.
        box->setView(new QListView(box));
        box->view()->setObjectName(QStringLiteral("comboBoxListView"));
    }

    KX::GlobalConfig &config = KX::GlobalConfig::GetInstance();
    // With no stored folder the page shows the system's movies folder. This default is not written
    // to the config; only a folder the user picks is.
    m_recordDir = config.GetLocalRecordDir();
    if (m_recordDir.isEmpty())
        m_recordDir = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    m_pathEdit->setText(m_recordDir);
    fillBox(m_resolutionBox, {{text("IDS_HD"), 0}, {text("IDS_SD"), 1}}, config.GetLocalRecordResolution());
    fillBox(m_formatBox, {{QStringLiteral("MP4"), 0}}, config.GetLocalRecordFormat());
    refreshCacheSize();
    setOptionPair(m_dpiOn, m_dpiOff, config.IsHighDpiScalingEnabled());
    setOptionPair(m_glOn, m_glOff, config.IsAutoOpenGLEnabled());

    connect(m_changeBtn, &QPushButton::clicked, this, &PSystemSettingWidget::slotChangeFilePath);
    connect(m_openBtn, &QPushButton::clicked, this, &PSystemSettingWidget::slotOpenFilePath);
    // An option and its icon are separate PUClickeWidgets, each with its own sigClicked, so both
    // are connected to the same slot; the same holds for the three loops below.
    for (PUClickeWidget *w : {m_dpiOn, iconOf(m_dpiOn)})
        connect(w, &PUClickeWidget::sigClicked, this, &PSystemSettingWidget::slotOpenHighDpi);
    for (PUClickeWidget *w : {m_dpiOff, iconOf(m_dpiOff)})
        connect(w, &PUClickeWidget::sigClicked, this, &PSystemSettingWidget::slotCloseHighDpi);
    for (PUClickeWidget *w : {m_glOn, iconOf(m_glOn)})
        connect(w, &PUClickeWidget::sigClicked, this, &PSystemSettingWidget::slotOpenAutoOpenGL);
    for (PUClickeWidget *w : {m_glOff, iconOf(m_glOff)})
        connect(w, &PUClickeWidget::sigClicked, this, &PSystemSettingWidget::slotCloseAutoOpenGL);
    connect(m_resolutionBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PSystemSettingWidget::slotResolutionCurrentIndexChanged);
    connect(m_formatBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PSystemSettingWidget::slotFormatCurrentIndexChanged);
    connect(m_cleanBtn, &QPushButton::clicked, this, &PSystemSettingWidget::slotClearCache);
    // The manager is shared, so the slot answers its finished signal whoever started the cleaning.
    connect(PPathManager::getInstance(), &PPathManager::sigClearCacheFinished, this,
            &PSystemSettingWidget::slotClearCacheFinished);
}

// Counts in thousandths of a unit, so integer arithmetic can yield one decimal: 1536 bytes give
// whole = 1500 and read "1.5KB". Further decimals are cut, not rounded. Anything up to and
// including 1024 bytes reads "0.0B".
QString PSystemSettingWidget::formatSize(qint64 bytes)
{
    if (bytes <= 1024)
        return QStringLiteral("0.0B");
    qint64 whole = bytes * 1000 / 1024;
    QString unit = QStringLiteral("KB");
    const qint64 k = bytes / 1024;
    // The unit changes only once k has passed 1024: 1048576 bytes give k = 1024 and still read
    // "1024.0KB", while k = 1025 gives "1.0MB".
    if (k > 1024) {
        whole = k * 1000 / 1024;
        unit = QStringLiteral("MB");
        // 1049599 is 1025 * 1024 - 1, so GB starts when m reaches 1025. At k = 1049599 the text is
        // "1024.9MB"; one more gives whole = 1000 and "1.0GB".
        if (k > 1049599) {
            const qint64 m = k / 1024;
            whole = m * 1000 / 1024;
            unit = QStringLiteral("GB");
        }
    }
    return QStringLiteral("%1.%2%3").arg(whole / 1000).arg((whole % 1000) / 100).arg(unit);
}

// Builds one choice of an on/off pair: an icon and a caption inside a clickable widget. The icon
// has no picture until setOptionPair sets one, and it must keep its object name, by which iconOf
// finds it.
PUClickeWidget *PSystemSettingWidget::makeOption(const QString &caption, QWidget *parent)
{
    auto *option = new PUClickeWidget(parent);
    // The caption may need more than its 28 pixels in a larger system font: the option widens.
    option->setMinimumWidth(50);
    option->setFixedHeight(20);
    // Never wider than its icon and caption: a wider option would move its caption next to the
    // other option's icon.
    option->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    option->setCursor(Qt::PointingHandCursor);
    option->setMouseTracking(true);
    option->setStyleSheetPainted(false);
    auto *row = new QHBoxLayout(option);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *icon = new PUClickeWidget(option);
    icon->setObjectName(QStringLiteral("PSystemSettingOptionIcon"));
    icon->setFixedSize(m_iconSize);
    icon->setMouseTracking(true);
    icon->setStyleSheetPainted(false);
    auto *label = new QLabel(caption, option);
    label->setMinimumWidth(28);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(icon);
    row->addSpacing(6);
    row->addWidget(label);
    return option;
}

// Gives null for a widget not built by makeOption. The constructor and setOptionPair use the
// result unchecked, so pass only options made there.
PUClickeWidget *PSystemSettingWidget::iconOf(PUClickeWidget *option) const
{
    return option->findChild<PUClickeWidget *>(QStringLiteral("PSystemSettingOptionIcon"));
}

// Reads the flag setOptionPair keeps on the option; before its first call the property does not
// exist and the answer is false.
bool PSystemSettingWidget::isOptionSelected(PUClickeWidget *option) const
{
    return option->property("selectedIcon").toBool();
}

void PSystemSettingWidget::setOptionPair(PUClickeWidget *on, PUClickeWidget *off, bool enabled)
{
    for (PUClickeWidget *option : {on, off}) {
        // With enabled false, the on option gives true == false and is unselected, while the off
        // option gives false == false and is selected. Exactly one of the two ends up selected.
        const bool selected = (option == on) == enabled;
        option->setProperty("selectedIcon", selected);
        iconOf(option)->setImage(selected ? m_selectedIcon : m_unselectedIcon);
        iconOf(option)->update();
    }
}

void PSystemSettingWidget::refreshCacheSize()
{
    m_cacheLabel->setText(formatSize(qint64(PPathManager::getInstance()->getCacheSize())));
}

// The size is read again at each show, since the cache can change while the page is hidden.
void PSystemSettingWidget::showEvent(QShowEvent *event)
{
    refreshCacheSize();
    QWidget::showEvent(event);
}

// Virtual, so a subclass can put its own answer in place of this check. Only switching scaling on
// asks it.
bool PSystemSettingWidget::isScalingSupported() const
{
    return KX::MainWindowScalingSupport::checkScaledWindowSizeValidity();
}

void PSystemSettingWidget::slotChangeFilePath()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, text("IDS_LOCAL_RECORD"), m_pathEdit->text(),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled dialog returns an empty string; the shown and the saved folder then stay as they
    // were.
    if (chosen.isEmpty())
        return;
    m_recordDir = chosen;
    m_pathEdit->setText(chosen);
    KX::GlobalConfig::GetInstance().SetLocalRecordDir(chosen);
}

void PSystemSettingWidget::slotOpenFilePath()
{
    if (!m_pathEdit->text().isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_pathEdit->text()));
}

// The message is placed over the whole top-level window, not just this page. onOk may be null when
// nothing has to follow.
void PSystemSettingWidget::tip(const QString &title, const QString &message, int buttons,
                               const std::function<void()> &onOk)
{
    QWidget *top = window();
    KX::ShowCustomMsgBox(top, title, message, onOk, nullptr, buttons, QString(), QString(), top->rect());
}

// If the scaled window would not fit, the user gets only a message, and both the setting and the
// icons stay unchanged.
void PSystemSettingWidget::slotOpenHighDpi()
{
    if (!isScalingSupported()) {
        tip(text("IDS_TIP"), text("IDS_DPI_SCALING_NOT_SUPPORT"), 1, nullptr);
        return;
    }
    QPointer<PSystemSettingWidget> self = this;
    // The setting is saved even if the page has been destroyed meanwhile; only the icons need the
    // page, so the check comes after the write.
    tip(text("IDS_TIP"), text("IDS_RESTART_TO_OPEN_SYSTEM_DPI_SCALING"), 1, [self] {
        KX::GlobalConfig::GetInstance().SetHighDpiScalingEnabled(true);
        if (self)
            self->setOptionPair(self->m_dpiOn, self->m_dpiOff, true);
    });
}

// No size check is needed for switching off. Until the callback runs, the pair keeps showing the
// old state.
void PSystemSettingWidget::slotCloseHighDpi()
{
    QPointer<PSystemSettingWidget> self = this;
    tip(text("IDS_TIP"), text("IDS_RESTART_TO_CLOSE_SYSTEM_DPI_SCALING"), 1, [self] {
        KX::GlobalConfig::GetInstance().SetHighDpiScalingEnabled(false);
        if (self)
            self->setOptionPair(self->m_dpiOn, self->m_dpiOff, false);
    });
}

// Takes two boxes: the callback of the first opens the second, and only the callback of the second
// saves the setting and moves the selection.
void PSystemSettingWidget::slotOpenAutoOpenGL()
{
    QPointer<PSystemSettingWidget> self = this;
    tip(text("IDS_ENSURE_OPEN_COMPATIBLE_MODE"), text("IDS_OPEN_COMPATIBLE_MODE_DETAIL"), 3, [self] {
        // The second box is opened through the page's own tip and window, so the page must still
        // exist here; if it is gone, nothing is saved.
        if (!self)
            return;
        self->tip(text("IDS_TIP"), text("IDS_RESTART_TO_OPEN_COMPATIBLE_MODE"), 1, [self] {
            KX::GlobalConfig::GetInstance().SetAutoOpenGLEnabled(true);
            if (self)
                self->setOptionPair(self->m_glOn, self->m_glOff, true);
        });
    });
}

void PSystemSettingWidget::slotCloseAutoOpenGL()
{
    QPointer<PSystemSettingWidget> self = this;
    tip(text("IDS_TIP"), text("IDS_RESTART_TO_CLOSE_COMPATIBLE_MODE"), 1, [self] {
        KX::GlobalConfig::GetInstance().SetAutoOpenGLEnabled(false);
        if (self)
            self->setOptionPair(self->m_glOn, self->m_glOff, false);
    });
}

// The index is only the row; what is saved is the number fillBox attached to it. A selection made
// in code lands here too unless the box's signals are blocked.
void PSystemSettingWidget::slotResolutionCurrentIndexChanged(int index)
{
    KX::GlobalConfig::GetInstance().SetLocalRecordResolution(m_resolutionBox->itemData(index, kValueRole).toInt());
}

void PSystemSettingWidget::slotFormatCurrentIndexChanged(int index)
{
    KX::GlobalConfig::GetInstance().SetLocalRecordFormat(m_formatBox->itemData(index, kValueRole).toInt());
}

void PSystemSettingWidget::slotClearCache()
{
    // Disabled before the cleaning starts, so a second click cannot start another. Done
    // afterwards, it could undo the enabling if the finished signal came from within cleanCache.
    m_cleanBtn->setEnabled(false);
    PPathManager::getInstance()->cleanCache();
}

void PSystemSettingWidget::slotClearCacheFinished()
{
    // The text is set without measuring and matches what formatSize gives for an empty cache; the
    // next show reads the real size.
    m_cacheLabel->setText(QStringLiteral("0.0B"));
    // Inside PSettingWidget the parent is the page stack and the grandparent the whole settings
    // body, so the toast covers more than this page. Without a grandparent the top-level window is
    // used.
    QWidget *grandparent = parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget() : window();
    KX::ToastWidget::showToast(grandparent, text("IDS_CLEAR_CACHE_FINISHED"), 3000);
    m_cleanBtn->setEnabled(true);
    // A disabled button cannot hold the focus, so it is given back only after enabling.
    m_cleanBtn->setFocus();
}

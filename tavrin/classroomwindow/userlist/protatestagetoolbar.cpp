/*
 * Shows the carousel switch with its three option boxes, and two buttons that act on all
 * participants. PStageManager holds the real settings: the boxes are filled from it, a user's
 * choice is written back to it, and its rotation signal sets the switch. Each box entry carries a
 * number as item data, and that number, not the row, is what passes to and from the manager.
 * Filling comes before connecting, and programmatic selections are made with the box's signals
 * blocked.
 */
#include "protatestagetoolbar.h"

#include "klocale.h"
#include "pcombobox.h"
#include "pstagemanager.h"
#include "puclickewidget.h"
#include "puengine.h"
#include "pusermanager.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }

QSpacerItem *fixedSpace(int width) { return new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum); }

// Makes one of the icon buttons at the right end; the parent owns the result, and the caller adds
// it to a layout and connects it.
PUClickeWidget *actionButton(QWidget *parent, const char *name, const QString &image, const QString &tip)
{
    auto *button = new PUClickeWidget(parent);
    button->setObjectName(QLatin1String(name));
    button->setImage(PUEngine::getSkinPath(image));
    button->setToolTip(tip);
    PUEngine::setObjectNameAndRepolish(button, QStringLiteral("SVGCommonBtn"));
    button->setMouseTracking(true);
    button->setFixedSize(24, 24);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

PRotateStageToolbar::PRotateStageToolbar(QWidget *parent) : QWidget(parent)
{
    buildForm();
    // Must be set before initData(), since entries are stored and read back under this role.
    // Starting above Qt::UserRole keeps clear of the roles Qt uses itself and of the default role
    // of QComboBox item data.
    m_dataRole = Qt::UserRole + 1;
    for (QLabel *label : {m_labelLoop, m_labelSecs, m_labelUser, m_labelRotateStage})
        label->setObjectName(QStringLiteral("UserListValue"));
    m_btnRotateStage->setObjectName(QStringLiteral("UserListView_openCarouselBtn"));
    m_btnRotateStage->setCheckable(true);
    m_btnRotateStage->setText(QString());
    m_btnRotateStage->setFixedSize(42, 20);
    m_btnRotateStage->setCursor(Qt::PointingHandCursor);
    m_labelLoop->setText(ids("IDS_LOOP"));
    m_labelUser->setText(ids("IDS_STUDENT"));
    m_labelSecs->setText(QStringLiteral("%1/%2").arg(ids("IDS_SECOND"), ids("IDS_TEMES")));
    m_labelRotateStage->setText(ids("IDS_CAROUSEL"));
    // Relies on buildForm() having filled m_comboBoxes. The popup view gets the same minimum width
    // as the closed box.
    for (QComboBox *box : qAsConst(m_comboBoxes)) {
        box->setMinimumWidth(54);
        box->setMaximumWidth(54);
        box->view()->setMinimumWidth(54);
        box->setObjectName(QStringLiteral("PComboBox"));
    }
    connect(m_btnCloseAllMic, &PUClickeWidget::sigClicked, this, &PRotateStageToolbar::onCloseAllMic);
    connect(m_btnStageOffAll, &PUClickeWidget::sigClicked, this, &PRotateStageToolbar::onStageOffAll);
    initData();
    // Only now, so that filling the boxes sends nothing to the stage manager.
    connect(m_comboBoxUser, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PRotateStageToolbar::onUserCurrentIndexChanged);
    connect(m_comboBoxLoop, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PRotateStageToolbar::onLoopCurrentIndexChanged);
    connect(m_comboBoxSecs, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PRotateStageToolbar::onSecsCurrentIndexChanged);
    // clicked comes from user action and not from setChecked(), so setSwitchState() can update the
    // button without calling this slot again.
    connect(m_btnRotateStage, &QPushButton::clicked, this, &PRotateStageToolbar::onSwitchClicked);
}

void PRotateStageToolbar::buildForm()
{
    setObjectName(QStringLiteral("PRotateStageToolbar"));
    resize(810, 125);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_labelRotateStage = new QLabel(this);
    m_labelRotateStage->setObjectName(QStringLiteral("labelRotateStage"));
    layout->addWidget(m_labelRotateStage);
    layout->addSpacerItem(fixedSpace(4));
    m_btnRotateStage = new QPushButton(this);
    layout->addWidget(m_btnRotateStage);
    layout->addSpacerItem(fixedSpace(14));

    m_widgetOp = new QWidget(this);
    m_widgetOp->setObjectName(QStringLiteral("widget_op"));
    m_widgetOp->setMinimumWidth(360);
    auto *ops = new QHBoxLayout(m_widgetOp);
    ops->setObjectName(QStringLiteral("horizontalLayout_2"));
    ops->setSpacing(0);
    ops->setContentsMargins(0, 0, 0, 0);
    m_comboBoxUser = new PComboBox(m_widgetOp);
    m_labelUser = new QLabel(m_widgetOp);
    m_comboBoxLoop = new PComboBox(m_widgetOp);
    m_labelLoop = new QLabel(m_widgetOp);
    m_comboBoxSecs = new PComboBox(m_widgetOp);
    m_labelSecs = new QLabel(m_widgetOp);
    ops->addWidget(m_comboBoxUser);
    ops->addSpacerItem(fixedSpace(3));
    ops->addWidget(m_labelUser);
    ops->addSpacerItem(fixedSpace(14));
    ops->addWidget(m_comboBoxLoop);
    ops->addSpacerItem(fixedSpace(3));
    ops->addWidget(m_labelLoop);
    ops->addSpacerItem(fixedSpace(14));
    ops->addWidget(m_comboBoxSecs);
    ops->addSpacerItem(fixedSpace(3));
    ops->addWidget(m_labelSecs);
    ops->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(m_widgetOp);
    layout->addSpacerItem(fixedSpace(14));
    // Kept as a member because setSwitchState() changes its width when the option boxes appear or
    // vanish.
    m_stretch = new QSpacerItem(620, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout->addSpacerItem(m_stretch);
    m_btnCloseAllMic = actionButton(this, "btnCloseAllMic", QStringLiteral(":/image_svg/btn_userlist_micoff_normal.svg"),
                                    ids("IDS_GLOBAL_CLOSE_MICROPHONE"));
    layout->addWidget(m_btnCloseAllMic);
    layout->addSpacerItem(fixedSpace(14));
    m_btnStageOffAll = actionButton(this, "btnStageOffAll", QStringLiteral(":/image_svg/btn_userlist_alldown_normal.svg"),
                                    ids("IDS_STAGE_OFF_ALL"));
    layout->addWidget(m_btnStageOffAll);
    m_comboBoxes = {m_comboBoxUser, m_comboBoxLoop, m_comboBoxSecs};
}

// Appends the entry and then attaches its number to the last row. For the seconds box, 15 is added
// as the text "15" with the integer 15 behind it.
void PRotateStageToolbar::addComboItem(QComboBox *box, const QString &text, int value)
{
    if (!box)
        return;
    box->addItem(text);
    const int index = box->count() - 1;
    box->setItemText(index, text);
    box->setItemData(index, value, m_dataRole);
}

// Selects the row whose stored number equals the value; with 30 among 10, 15, 30 and 60 that is
// row 2. Without a match the current row stays. The blocker keeps the choice from being sent back
// to the manager it came from.
void PRotateStageToolbar::selectComboItem(QComboBox *box, int value)
{
    if (!box)
        return;
    const QSignalBlocker blocker(box);
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i, m_dataRole) == QVariant(value)) {
            box->setCurrentIndex(i);
            break;
        }
    }
}

void PRotateStageToolbar::initUserCombo()
{
    PStageManager *stage = PStageManager::getInstance();
    // Covers clearing and adding, which also change the current index. selectComboItem() blocks
    // the same box again; QSignalBlocker restores the earlier state, so the signals stay blocked
    // until this function ends.
    const QSignalBlocker blocker(m_comboBoxUser);
    m_comboBoxUser->clear();
    addComboItem(m_comboBoxUser, ids("IDS_SINGLE"), 0);
    // Row 1 holds 2 when groups are supported and 1 otherwise, which is why the slots read the
    // item data and do not use the row number.
    if (stage->isGroupSupport())
        addComboItem(m_comboBoxUser, ids("IDS_GROUPNAME"), 2);
    else
        addComboItem(m_comboBoxUser, ids("IDS_MUTIL"), 1);
    selectComboItem(m_comboBoxUser, stage->getLoopObjectType());
}

// Fills the boxes and sets the switch from the manager's present state. It is meant for a single
// call, as another would add a second connection to sigRotatingChanged.
void PRotateStageToolbar::initData()
{
    PStageManager *stage = PStageManager::getInstance();
    initUserCombo();
    m_comboBoxLoop->clear();
    addComboItem(m_comboBoxLoop, ids("IDS_ORDER"), 0);
    addComboItem(m_comboBoxLoop, ids("IDS_RANDOM"), 1);
    selectComboItem(m_comboBoxLoop, stage->getLoopType());
    m_comboBoxSecs->clear();
    for (int secs : {10, 15, 30, 60})
        addComboItem(m_comboBoxSecs, QString::number(secs), secs);
    selectComboItem(m_comboBoxSecs, stage->getLoopTimeType());
    setSwitchState(stage->isRotating());
    connect(stage, &PStageManager::sigRotatingChanged, this, &PRotateStageToolbar::onRotatingChanged);
}

// The one place that brings the button, the boxes and the layout in line with the rotation state.
// It tells the manager nothing, so it can be used from its signal.
void PRotateStageToolbar::setSwitchState(bool on)
{
    for (QComboBox *box : qAsConst(m_comboBoxes))
        box->setEnabled(on);
    m_btnRotateStage->setChecked(on);
    m_widgetOp->setVisible(on);
    // With the options visible the gap shrinks from 620 to 297 to make room for them. A spacer
    // resized after being added has no effect until the layout is invalidated.
    m_stretch->changeSize(on ? 297 : 620, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (layout())
        layout()->invalidate();
}

// Reads the number behind a row and returns false if there is none. After clear() the index is -1,
// the data is an invalid QVariant and the conversion fails, so the callers send nothing.
bool PRotateStageToolbar::comboValue(QComboBox *box, int index, int *value) const
{
    LOG_INFO(QStringLiteral("index=%1").arg(index));
    bool ok = false;
    *value = box->itemData(index, m_dataRole).toInt(&ok);
    return ok;
}

// The three index slots work alike: a readable number goes to the manager, each through its own
// setter, and an unreadable one is dropped.
void PRotateStageToolbar::onUserCurrentIndexChanged(int index)
{
    int value = 0;
    if (comboValue(m_comboBoxUser, index, &value))
        PStageManager::getInstance()->setLoopObjectType(value);
}

void PRotateStageToolbar::onLoopCurrentIndexChanged(int index)
{
    int value = 0;
    if (comboValue(m_comboBoxLoop, index, &value))
        PStageManager::getInstance()->setLoopType(value);
}

void PRotateStageToolbar::onSecsCurrentIndexChanged(int index)
{
    int value = 0;
    if (comboValue(m_comboBoxSecs, index, &value))
        PStageManager::getInstance()->setLoopTimeType(value);
}

// The checkable button has already flipped itself when this runs. The new state is therefore taken
// from the manager, and read from it again after the request, so the switch shows what the manager
// holds even if the request changed nothing.
void PRotateStageToolbar::onSwitchClicked()
{
    WYX_AUTO_TIMER();
    PStageManager *stage = PStageManager::getInstance();
    stage->setRotating(!stage->isRotating(), true);
    setSwitchState(stage->isRotating());
}

// Also covers changes that did not start from this switch. Setting the same state twice, here and
// in onSwitchClicked(), gives the same result.
void PRotateStageToolbar::onRotatingChanged(bool isRotating)
{
    LOG_INFO(QStringLiteral("isRotating=%1").arg(isRotating ? QStringLiteral("true") : QStringLiteral("false")));
    setSwitchState(isRotating);
}

// The toast follows the call directly and does not depend on a result. It is given window(), the
// top-level window, and not this narrow bar.
void PRotateStageToolbar::onCloseAllMic()
{
    PUserManager::getInstance()->setUserMicState(0, false);
    KX::ToastWidget::showToast(window(), ids("IDS_CLOSE_MICROPHONE_ON"), 3000);
}

// Works like onCloseAllMic(), but the request goes to the stage manager.
void PRotateStageToolbar::onStageOffAll()
{
    PStageManager::getInstance()->setAllUsersOffStage();
    KX::ToastWidget::showToast(window(), ids("IDS_STAGE_OFF_ALL_DONE"), 3000);
}

/*
 * Builds the tool bar from a table of buttons and reports clicks on them, or choices in their
 * boxes, as ids through buttonClicked(). The current tool has no field of its own: it is the
 * disabled button among those in m_toolButtons, and selecting and resetting rest on that.
 * createBoxes() should come before setOperationMode(), which configures the boxes that exist at
 * that time. The first setVertical() gives the bar its size, and the toggle button slides the bar
 * by foldOffset() and masks the rest of it.
 */
#include "maintoolbarview.h"

#include "boardcolor.h"
#include "boardglobaldata.h"
#include "boardshapeobject.h"
#include "gadgetboxview.h"
#include "klocale.h"
#include "maintoolbarbutton.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "penboxview.h"
#include "pusermanager.h"
#include "screenshotboxview.h"
#include "shapeboxview.h"
#include "textboxview.h"
#include "wyxlog.h"

#include <QBitmap>
#include <QBoxLayout>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace KX {

namespace {

constexpr int SeparatorId = -1;
constexpr int GadgetId = 100;
constexpr int ScreenshotId = 50;
constexpr int PkId = 601;
constexpr int UndoId = 700;
constexpr int RedoId = 701;
constexpr int PenId = 2;
constexpr int TextId = 3;
constexpr int ShapeId = 4;
// Ids from 0 to this one are tools that exclude each other; a higher id is an action that leaves
// the current tool alone.
constexpr int LastToolId = 6;

// The object name ties a button to its style sheet rule, and the tool tip is a string id resolved
// through Locale.
struct ButtonEntry
{
    int id;
    const char *objectName;
    const char *tooltip;
    char shortcut; // 0: none
};

// Rows appear on the bar in this order. The constructor relies on the rows for ids 0, 700 and 701,
// and setVertical() on the separator row, as they use those widgets without a null check.
const ButtonEntry kButtons[] = {
    {0, "ToolNoButton", "IDS_CLICK", 'G'},
    {1, "ToolSelectButton", "IDS_SELECT", 'M'},
    {2, "ToolPenButton", "IDS_PEN_WRITING", 'P'},
    {3, "ToolTextButton", "IDS_TEXT", 'T'},
    {4, "ToolShapeButton", "IDS_SHAPE", 'U'},
    {5, "ToolEraserButton", "IDS_ERASER", 'E'},
    {6, "ToolPointerButton", "IDS_LASER_PEN", 'L'},
    {50, "ToolScreenshotButton", "IDS_TOOL_SCREENSHOT_BUTTON", 'A'},
    {700, "ToolUndoButton", "IDS_TOOL_UNDO_BUTTON", 'Z'},
    {701, "ToolRedoButton", "IDS_TOOL_REDO_BUTTON", 'Y'},
    {-1, "ToolSeparatorPlaceholder", "IDS_SPLITTER", 0},
    {100, "ToolGadgetButton", "IDS_TOOL_GADGET_BUTTON", 0},
    {601, "ToolPKButton", "IDS_START_UP_PK", 0},
};

// %1 is H for a vertical bar and V for a horizontal one, %2 is Out when folded and In otherwise,
// and %3 is Black on a dark board. A folded vertical bar on a dark board thus uses
// ToggleHOutButton.png from MainBlack.
const char kToggleStyle[] =
    "QPushButton#MainToolbarToggleButton{border-image: url(:/Image/Main%3/Toggle%1%2Button.png);}"
    "QPushButton#MainToolbarToggleButton:hover{border-image: url(:/Image/Main%3/Toggle%1%2ButtonHovered.png);}"
    "QPushButton#MainToolbarToggleButton:pressed{border-image: url(:/Image/Main%3/Toggle%1%2ButtonPressed.png);}";
const char kInvisibleToggleStyle[] = "border:none; background-color:transparent;";

// A file that cannot be opened yields an empty string, which leaves the bar without that style
// sheet.
QString readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

int currentBoardMode()
{
    QSharedPointer<PCourse> course = PCourseManager::getInstance()->getCurrentCourse();
    return course ? course->getConfigInfo().theme.board_mode : 0;
}

bool localTeacherOrAssistant()
{
    PUserManager *users = PUserManager::getInstance();
    return users->isLocalTeacher() || users->isLocalAssistant();
}

} // namespace

// The board mode is read here and not again, so the choice between the light and dark style sheets
// holds for the life of the bar. The layouts start out vertical, but sizing waits for the first
// setVertical().
MainToolbarView::MainToolbarView(QWidget *parent) : QFrame(parent)
{
    m_dark = currentBoardMode() != 0;
    const QString suffix = m_dark ? QStringLiteral("Black") : QString();
    m_horizontalStyle = readWhole(QStringLiteral(":/Css/HMainToolbarView%1.css").arg(suffix));
    m_verticalStyle = readWhole(QStringLiteral(":/Css/VMainToolbarView%1.css").arg(suffix));
    setStyleSheet(m_verticalStyle);

    m_buttonFrame = new QFrame(this);
    m_buttonFrame->setObjectName(QStringLiteral("MainToolbarView"));
    m_innerLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_buttonFrame);
    m_innerLayout->setSpacing(15);
    m_innerLayout->setContentsMargins(7, 15, 7, 15);

    const Locale &locale = Locale::GetInstance();
    for (const ButtonEntry &entry : kButtons) {
        if (entry.id == SeparatorId) {
            m_separator = new QFrame(m_buttonFrame);
            m_innerLayout->addWidget(m_separator);
            continue;
        }
        auto *button = new MainToolbarButton(m_buttonFrame);
        QString tip = locale.GetStringFromID(QLatin1String(entry.tooltip));
        if (entry.shortcut) {
            const QString keys = QStringLiteral("Ctrl+") + QLatin1Char(entry.shortcut);
            button->setShortcut(QKeySequence(keys));
            tip += QLatin1Char('(') + keys + QLatin1Char(')');
        }
        button->setToolTip(tip);
        button->setObjectName(QLatin1String(entry.objectName));
        button->setProperty("id", entry.id);
        button->setFixedSize(26, 26);
        m_innerLayout->addWidget(button, 0, Qt::AlignHCenter);
        const int id = entry.id;
        connect(button, &QPushButton::clicked, this, [this, button, id] { onButtonClicked(button, id); });

        if (id >= 0 && id <= LastToolId)
            m_toolButtons.insert(id, button);
        switch (id) {
        case PenId: m_penButton = button; break;
        case TextId: m_textButton = button; break;
        case ShapeId: m_shapeButton = button; break;
        case GadgetId: m_gadgetButton = button; break;
        case ScreenshotId: m_screenshotButton = button; break;
        case PkId: m_pkButton = button; break;
        case UndoId: m_undoButton = button; break;
        case RedoId: m_redoButton = button; break;
        default: break;
        }
    }
    m_undoButton->setEnabled(false);
    m_redoButton->setEnabled(false);
    // A disabled tool is the current one, so the bar starts with tool 0.
    m_toolButtons.value(0)->setEnabled(false);

    m_toggleButton = new QPushButton(this);
    m_toggleButton->setFlat(true);
    m_toggleButton->setObjectName(QStringLiteral("MainToolbarToggleButton"));
    m_toggleButton->setCursor(Qt::PointingHandCursor);
    connect(m_toggleButton, &QPushButton::clicked, this, &MainToolbarView::onToggleButtonClicked);

    m_outerLayout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_outerLayout->setSpacing(0);
    m_outerLayout->setContentsMargins(0, 0, 0, 0);
    m_outerLayout->addWidget(m_toggleButton, 0, Qt::AlignCenter);
    m_outerLayout->addWidget(m_buttonFrame);
    m_outerLayout->addSpacing(6);
}

QPushButton *MainToolbarView::pkButton() const { return m_pkButton; }
QPushButton *MainToolbarView::undoButton() const { return m_undoButton; }
QPushButton *MainToolbarView::redoButton() const { return m_redoButton; }

MainToolbarButton *MainToolbarView::button(int id) const
{
    if (MainToolbarButton *tool = m_toolButtons.value(id))
        return tool;
    switch (id) {
    case GadgetId: return m_gadgetButton;
    case ScreenshotId: return m_screenshotButton;
    case PkId: return m_pkButton;
    case UndoId: return m_undoButton;
    case RedoId: return m_redoButton;
    default: return nullptr;
    }
}

// Finds a box by the button it was created for; null until createBoxes() has run and for a button
// without a box, such as undo.
BoxView *MainToolbarView::boxOf(int id) const
{
    QWidget *anchor = button(id);
    for (BoxView *box : m_boxes) {
        if (anchor && box->anchorWidget() == anchor)
            return box;
    }
    return nullptr;
}

int MainToolbarView::currentTool() const
{
    for (auto it = m_toolButtons.cbegin(); it != m_toolButtons.cend(); ++it) {
        if (!it.value()->isEnabled())
            return it.key();
    }
    return -1;
}

// The signal goes out before the tools are switched, so a directly connected slot that asks
// currentTool() still gets the previous one. Disabling the clicked tool marks it as current and
// releases the others.
void MainToolbarView::onButtonClicked(MainToolbarButton *button, int id)
{
    emit buttonClicked(id);
    if (id > LastToolId)
        return;
    for (MainToolbarButton *tool : qAsConst(m_toolButtons))
        tool->setEnabled(tool != button);
}

// A disabled button ignores click(), so asking for the tool that is already current emits no
// signal.
void MainToolbarView::clickTool(int id)
{
    if (MainToolbarButton *tool = m_toolButtons.value(id))
        tool->click();
}

void MainToolbarView::selectTool(int id)
{
    clickTool(id);
}

void MainToolbarView::hideBoxes()
{
    for (BoxView *box : qAsConst(m_boxes))
        box->hide();
}

void MainToolbarView::setVertical(bool vertical)
{
    // The first call always applies: the bar is built vertical but is neither styled nor
    // sized for it yet, and a first horizontal placement must not be taken as "no change".
    if (vertical == m_vertical && m_orientationApplied)
        return;
    m_orientationApplied = true;
    m_vertical = vertical;
    updateToggleButton();
    if (vertical) {
        setStyleSheet(m_verticalStyle);
        m_outerLayout->setDirection(QBoxLayout::LeftToRight);
        m_innerLayout->setDirection(QBoxLayout::TopToBottom);
        m_innerLayout->setContentsMargins(7, 15, 7, 15);
        m_separator->setFixedSize(30, 2);
        m_separator->setStyleSheet(QStringLiteral("QFrame{ border-image: url(:/Image/Main/HToolbarSeparator.png); }"));
    } else {
        setStyleSheet(m_horizontalStyle);
        // The toggle button is the outer layout's first item: this direction puts it below the
        // button frame, while LeftToRight puts it on the left.
        m_outerLayout->setDirection(QBoxLayout::BottomToTop);
        m_innerLayout->setDirection(QBoxLayout::LeftToRight);
        m_innerLayout->setContentsMargins(15, 7, 15, 7);
        m_separator->setFixedSize(2, 30);
        m_separator->setStyleSheet(QStringLiteral("QFrame{ border-image: url(:/Image/Main/VToolbarSeparator.png); }"));
    }
    adjustSizes();
    // A vertical bar opens its boxes beside it, so they are laid out horizontally.
    for (BoxView *box : qAsConst(m_boxes))
        box->setVertical(!vertical);
}

// Shows the tools for a mode, resets the drawing settings for the user's role and puts the boxes
// in step. An unlisted mode leaves the shown tools and the current tool as they are, but the boxes
// still become minimal, because box stays false.
void MainToolbarView::setOperationMode(ToolbarOperationMode mode)
{
    const bool privileged = localTeacherOrAssistant();
    bool box = false;
    auto showTools = [this](std::initializer_list<int> shown) {
        for (auto it = m_toolButtons.cbegin(); it != m_toolButtons.cend(); ++it)
            it.value()->setVisible(std::find(shown.begin(), shown.end(), it.key()) != shown.end());
    };
    bool known = true;
    switch (mode) {
    case FullOperationMode:
        box = true;
        showTools({0, 1, 2, 3, 4, 5, 6});
        break;
    case PenOperationMode:
        showTools({0, 2, 5});
        break;
    case AnswerSheetOperationMode:
        showTools({0, 1, 2, 3, 4, 5});
        break;
    default:
        known = false;
        break;
    }
    if (known) {
        m_screenshotButton->setVisible(box);
        m_separator->setVisible(box);
        m_gadgetButton->setVisible(box);
        BoardGlobalData *board = BoardGlobalData::getInstance();
        board->setWritingWidth(castToPenWidth(2));
        board->setWritingColor(castToColor(privileged ? 1 : 2));
        // Tool 0 is clicked first so that the pen click below takes effect even if the pen was
        // already current. Full mode ends on tool 0, the two others on the pen.
        clickTool(0);
        if (mode != FullOperationMode)
            clickTool(PenId);
    }
    m_penButton->setProperty("box", box);
    m_textButton->setProperty("box", box);
    setGadgetBoxItemVisible(mode);
    BoardShapeObject::applyRoleDefaults(privileged);
    BoardGlobalData::getInstance()->applyRoleDefaults(privileged);
    for (BoxView *each : qAsConst(m_boxes)) {
        each->reset();
        each->setMinimal(!box);
    }
    // Runs once control is back in the event loop, when the layouts can take the changed
    // visibility into account. needAdjust() follows the resize, so a listener can place the bar by
    // its new size.
    QTimer::singleShot(0, this, [this] {
        adjustSizes();
        emit needAdjust();
    });
}

// Without a gadget box nothing happens, so a mode set before createBoxes() does not reach the box.
void MainToolbarView::setGadgetBoxItemVisible(ToolbarOperationMode mode)
{
    auto *gadgets = qobject_cast<GadgetBoxView *>(boxOf(GadgetId));
    if (!gadgets)
        return;
    const bool teacher = PUserManager::getInstance()->isLocalTeacher();
    gadgets->setDiceVisible(teacher);
    gadgets->setRaceVisible(teacher);
    gadgets->setClockVisible(teacher);
    gadgets->setAnswerCardVisible(teacher);
    gadgets->setAnswerSheetVisible(teacher);
    // Screen sharing is the one item that a user other than the teacher can get here, and then
    // just in full mode.
    gadgets->setScreenShareVisible(teacher || mode == FullOperationMode);
    LOG_INFO(QStringLiteral("isVisible=%1").arg(teacher));
    gadgets->setSaveDataEnable(teacher);
    gadgets->setPraiseListVisible(teacher);
    // Shown once so that the box takes the size of what is left in it.
    gadgets->hide();
    gadgets->show();
    gadgets->hide();
}

// Saving needs both the request and a local teacher: enable = true for a student still ends as
// false. A box that was open ends up closed.
void MainToolbarView::setSaveDataEnable(bool enable)
{
    auto *gadgets = qobject_cast<GadgetBoxView *>(boxOf(GadgetId));
    if (!gadgets)
        return;
    LOG_INFO(QStringLiteral("enable=%1").arg(enable));
    gadgets->setSaveDataEnable(enable && PUserManager::getInstance()->isLocalTeacher());
    gadgets->hide();
    gadgets->show();
    gadgets->hide();
}

// The buttons are dimmed and let the mouse pass through, while their enabled state stays free to
// mark the current tool. Unlocking leaves tool 0 selected; the tool used before the lock is not
// restored.
void MainToolbarView::setToolsLocked(bool locked)
{
    if (locked) {
        clickTool(0);
        hideBoxes();
    }
    QList<QWidget *> affected{m_screenshotButton, m_undoButton, m_redoButton};
    for (MainToolbarButton *tool : qAsConst(m_toolButtons))
        affected.append(tool);
    for (QWidget *each : qAsConst(affected)) {
        if (locked) {
            auto *fade = new QGraphicsOpacityEffect(each);
            fade->setOpacity(0.5);
            each->setGraphicsEffect(fade);
        } else {
            each->setGraphicsEffect(nullptr);
        }
        each->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
    }
}

void MainToolbarView::resetTools()
{
    clickTool(0);
    hideBoxes();
}

// Call this once, after the bar has been put into its final window. The window found at the time
// of the call becomes the boxes' parent, which lets them extend beyond the bar, and a second call
// would append another set to m_boxes.
void MainToolbarView::createBoxes(bool teacher)
{
    QWidget *top = window();

    auto *screenshot = new ScreenshotBoxView(m_screenshotButton, top);
    connect(screenshot, &ScreenshotBoxView::screenshotShowWindowButtonClicked, this,
            [this] { emit buttonClicked(51); });
    connect(screenshot, &ScreenshotBoxView::screenshotHideWindowButtonClicked, this,
            [this] { emit buttonClicked(52); });

    auto *gadgets = new GadgetBoxView(m_gadgetButton, top);
    const QList<QPair<void (GadgetBoxView::*)(), int>> gadgetIds{
        {&GadgetBoxView::diceButtonClicked, 101},       {&GadgetBoxView::raceButtonClicked, 102},
        {&GadgetBoxView::clockButtonClicked, 103},      {&GadgetBoxView::answerCardButtonClicked, 104},
        {&GadgetBoxView::answerSheetButtonClicked, 105}, {&GadgetBoxView::screenShareButtonClicked, 106},
        {&GadgetBoxView::loadButtonClicked, 108},       {&GadgetBoxView::saveButtonClicked, 107},
        {&GadgetBoxView::praiseListButtonClicked, 502}};
    for (const auto &each : gadgetIds) {
        const int id = each.second;
        connect(gadgets, each.first, this, [this, id] { emit buttonClicked(id); });
    }

    BoardGlobalData *board = BoardGlobalData::getInstance();
    // A choice makes its tool current first, then reports the tool again with the new setting.
    auto *pen = new PenBoxView(m_penButton, top);
    // If tool 0 is current, choosing a width sends buttonClicked(2) from the click, stores the
    // width and sends 2 again. If the pen is already current, the click is ignored and just the
    // second signal goes out. A listener therefore finds the new width in place at the last
    // signal, not at the first.
    connect(pen, &PenBoxView::widthChosen, this, [this, board](int width) {
        m_penButton->click();
        board->setWritingWidth(width);
        emit buttonClicked(m_penButton->property("id").toInt());
    });
    connect(pen, &PenBoxView::colorChosen, this, [this, board](const QColor &color) {
        m_penButton->click();
        board->setWritingColor(color);
        emit buttonClicked(m_penButton->property("id").toInt());
    });

    auto *text = new TextBoxView(m_textButton, top);
    connect(text, &TextBoxView::sizeChosen, this, [this, board](int size) {
        m_textButton->click();
        board->setTextSize(size);
        emit buttonClicked(m_textButton->property("id").toInt());
    });
    connect(text, &TextBoxView::colorChosen, this, [this, board](const QColor &color) {
        m_textButton->click();
        board->setTextColor(color);
        emit buttonClicked(m_textButton->property("id").toInt());
    });

    auto *shape = new ShapeBoxView(m_shapeButton, top);
    // Reports the shape tool; the handlers below store their value in BoardShapeObject's defaults
    // and send no signal of their own.
    connect(shape, &ShapeBoxView::chosen, this, [this] {
        m_shapeButton->click();
        emit buttonClicked(m_shapeButton->property("id").toInt());
    });
    connect(shape, &ShapeBoxView::shapeChosen, this, [](int type) { BoardShapeObject::setDefaultShapeType(type); });
    connect(shape, &ShapeBoxView::widthChosen, this, [](int width) { BoardShapeObject::setDefaultWidth(width); });
    connect(shape, &ShapeBoxView::styleChosen, this, [](int style) { BoardShapeObject::setDefaultStyle(style); });
    connect(shape, &ShapeBoxView::colorChosen, this,
            [](const QColor &color) { BoardShapeObject::setDefaultColor(color); });

    for (BoxView *box : {static_cast<BoxView *>(screenshot), static_cast<BoxView *>(gadgets),
                         static_cast<BoxView *>(pen), static_cast<BoxView *>(text), static_cast<BoxView *>(shape)}) {
        box->setVertical(!m_vertical);
        box->hide();
        m_boxes.append(box);
    }
    if (!teacher)
        m_pkButton->hide();
}

// Gives the shift from the unfolded to the folded position. A vertical bar moves right by the
// frame's width plus 8, a horizontal one up by the frame's height: a vertical bar with a frame 40
// px wide gives (48, 0).
QPoint MainToolbarView::foldOffset() const
{
    return m_vertical ? QPoint(m_buttonFrame->width() + 8, 0) : QPoint(0, -m_buttonFrame->height());
}

// Folding adds the offset to the present position and unfolding subtracts it, so the frame must
// keep its size in between for the bar to return to where it was.
void MainToolbarView::onToggleButtonClicked()
{
    const bool wasFolded = m_folded;
    m_folded = !m_folded;
    auto *slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(SlideMs);
    slide->setEasingCurve(QEasingCurve::OutQuad);
    slide->setStartValue(pos());
    slide->setEndValue(wasFolded ? pos() - foldOffset() : pos() + foldOffset());
    connect(slide, &QPropertyAnimation::finished, this, &MainToolbarView::updateToggleButton);
    slide->start(QAbstractAnimation::DeleteWhenStopped);

    if (m_folded) {
        // Only the toggle button stays visible and takes clicks.
        QImage image(size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(m_toggleButton->geometry(), Qt::white);
        painter.end();
        // Opaque pixels become the visible region. The mask is in the bar's own coordinates and
        // moves along with it, and it is set without waiting for the slide, so the tool buttons
        // vanish as the movement begins.
        setMask(QBitmap::fromImage(image.createAlphaMask()));
    } else {
        clearMask();
    }
}

// Meant for a folded bar that has just been moved to its unfolded place. With an offset of (48,
// 0), x = 900 becomes 948 and a later unfold leads back to 900; without this step it would end at
// 852.
void MainToolbarView::restoreFoldOffset(bool apply)
{
    if (apply && m_buttonFrame && m_folded)
        move(pos() + foldOffset());
}

void MainToolbarView::updateToggleButton()
{
    QString style = QString::fromLatin1(kToggleStyle)
                        .arg(m_vertical ? QStringLiteral("H") : QStringLiteral("V"),
                             m_folded ? QStringLiteral("Out") : QStringLiteral("In"),
                             m_dark ? QStringLiteral("Black") : QString());
    // While the bar is unfolded and not hovered the button is drawn invisible, yet the sizes below
    // still apply, so it keeps its place in the layout and can be clicked.
    if (!m_folded && !m_hovered)
        style = QString::fromLatin1(kInvisibleToggleStyle);
    m_toggleButton->setStyleSheet(style);
    if (m_vertical)
        m_toggleButton->setFixedSize(24, 48);
    else
        m_toggleButton->setFixedSize(48, 24);
}

// A folded bar shows its toggle button wherever the mouse is, so m_hovered is left unchanged while
// it is folded.
void MainToolbarView::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    if (m_folded)
        return;
    m_hovered = true;
    updateToggleButton();
}

void MainToolbarView::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    if (m_folded)
        return;
    m_hovered = false;
    updateToggleButton();
}

// Works from the inside out: the outer size hint depends on the frame, so the frame is resized
// first, and the outer layout then drops its cached sizes before being asked.
void MainToolbarView::adjustSizes()
{
    if (m_buttonFrame && m_innerLayout) {
        m_buttonFrame->resize(m_innerLayout->sizeHint());
        // The outer layout keeps the frame's last size hint until told it changed.
        m_buttonFrame->updateGeometry();
    }
    if (m_outerLayout) {
        m_outerLayout->invalidate();
        resize(m_outerLayout->sizeHint());
    }
}

} // namespace KX

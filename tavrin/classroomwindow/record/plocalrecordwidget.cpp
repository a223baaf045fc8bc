/*
 * Shows a running recording's elapsed time in a small popup bar and passes on the user's wish to
 * stop. Starting through setRecording stores a start time and runs a one-second timer, whose ticks
 * recompute the time from that start. A click on the stop area just emits sigStopLocalRecord, so
 * the count runs on until the receiver calls setRecording(false).
 */
#include "plocalrecordwidget.h"
#include "putranslucency.h"

#include "klocale.h"
#include "puclickewidget.h"
#include "puengine.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTime>
#include <QTimer>

namespace {
const QString kZeroTime = QStringLiteral("00:00:00");

// The selectors match the object names given in setupForm, so a rename must be made in both
// places. Colours are #AARRGGBB, and a radius of 4px turns the 8x8 icon into a circle.
const char kStyleSheet[] = "#PLocalRecordFrame{background:#E5000000;border-radius:8px;}"
                           "#labelRecordIcon{background:#F14242;border-radius:4px;}"
                           "#labelStopIcon{background:#E5FFFFFF;border-radius:0px 8px 8px 0px;}"
                           "#labelRecordStr,#labelRecordTime,#labelStopStr{font-size:12px;font-weight:400;"
                           "color:#FFFFFF;line-height:14px;}";

// The parent owns the label, and the name is what ties it to its rule in the style sheet.
QLabel *label(const QString &name, const QSize &size, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFixedSize(size);
    return l;
}
} // namespace

PLocalRecordWidget::PLocalRecordWidget(QWidget *parent)
    : QWidget(parent), m_clock([] { return QDateTime::currentDateTime(); })
{
    // The form must be built first, because the lines below dereference the pointers in m_ui.
    setupForm();
    // Qt closes a popup on a click outside it. The timer does not depend on visibility, so the
    // count goes on while the bar is hidden.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Its frame is 90 % black over the light classroom: opaque, it is drawn over white.
    PUTranslucency::setTranslucentWindow(this, QColor(QStringLiteral("#FFFFFF")));

    const KX::Locale &locale = KX::Locale::GetInstance();
    m_ui.labelRecordStr->setText(locale.GetStringFromID(QStringLiteral("IDS_LOCAL_RECORDING")));
    m_ui.labelStopStr->setText(locale.GetStringFromID(QStringLiteral("IDS_FINISH")));

    m_ui.widgetRecordStop->setCursor(Qt::PointingHandCursor);
    m_ui.widgetRecordStop->setMouseTracking(true);
    PUEngine::setObjectNameAndRepolish(m_ui.widgetRecordStop, QStringLiteral("widgetRecordStop"));

    // Once shown and hidden the window exists with its size, so the first placement is right.
    show();
    hide();

    connect(m_ui.widgetRecordStop, &PUClickeWidget::sigClicked, this, [this] { emit sigStopLocalRecord(); });
}

// The fixed widths add up exactly and must change together: the left part takes 10+8+4+36+6+58+10
// = 132, the stop area 10+8+4+24+10 = 56, and both make the 188 of the frame.
void PLocalRecordWidget::setupForm()
{
    setObjectName(QStringLiteral("PLocalRecordWidget"));
    resize(188, 42);
    setFixedWidth(188);
    setStyleSheet(QString::fromLatin1(kStyleSheet));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("PLocalRecordFrame"));
    frame->setFixedWidth(188);
    m_ui.frame = frame;
    grid->addWidget(frame, 0, 0);

    auto *outer = new QHBoxLayout(frame);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *left = new QHBoxLayout;
    left->setObjectName(QStringLiteral("horizontalLayout"));
    left->setSpacing(0);
    // Read back so that setting the side margins leaves top and bottom as they were.
    const QMargins defaults = left->contentsMargins();
    left->setContentsMargins(10, defaults.top(), 10, defaults.bottom());
    m_ui.labelRecordIcon = label(QStringLiteral("labelRecordIcon"), QSize(8, 8), frame);
    left->addWidget(m_ui.labelRecordIcon);
    left->addSpacerItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_ui.labelRecordStr = label(QStringLiteral("labelRecordStr"), QSize(36, 14), frame);
    left->addWidget(m_ui.labelRecordStr);
    left->addSpacerItem(new QSpacerItem(6, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_ui.labelRecordTime = label(QStringLiteral("labelRecordTime"), QSize(58, 20), frame);
    m_ui.labelRecordTime->setText(kZeroTime);
    left->addWidget(m_ui.labelRecordTime);
    outer->addLayout(left);

    m_ui.widgetRecordStop = new PUClickeWidget(frame);
    m_ui.widgetRecordStop->setFixedWidth(56);
    auto *stop = new QHBoxLayout(m_ui.widgetRecordStop);
    stop->setObjectName(QStringLiteral("horizontalLayout_2"));
    stop->setSpacing(4);
    stop->setContentsMargins(10, 0, 10, 0);
    m_ui.labelStopIcon = label(QStringLiteral("labelStopIcon"), QSize(8, 8), m_ui.widgetRecordStop);
    stop->addWidget(m_ui.labelStopIcon);
    m_ui.labelStopStr = label(QStringLiteral("labelStopStr"), QSize(24, 14), m_ui.widgetRecordStop);
    stop->addWidget(m_ui.labelStopStr);
    outer->addWidget(m_ui.widgetRecordStop);
}

// The timer is created on the first start and reused. Starting again while it runs counts from
// zero, but the label keeps the old time until the next tick.
void PLocalRecordWidget::setRecording(bool on)
{
    if (on) {
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setInterval(1000);
            connect(m_timer, &QTimer::timeout, this, &PLocalRecordWidget::slotUpdateRecordTime);
        }
        m_startTime = m_clock();
        m_timer->start();
        return;
    }
    // A stop without an earlier start finds no timer and still resets the label and closes the
    // bar.
    if (m_timer && m_timer->isActive())
        m_timer->stop();
    m_ui.labelRecordTime->setText(kZeroTime);
    close();
}

void PLocalRecordWidget::slotUpdateRecordTime()
{
    // Taken from the start time rather than counted per tick, so late or lost ticks add no error.
    // For example, 3725 seconds show as 01:02:05, and 90061 leave 3661 after the modulo, shown as
    // 01:01:01.
    const qint64 seconds = m_startTime.secsTo(m_clock());
    // QTime wraps after a day, as the display does.
    m_ui.labelRecordTime->setText(QTime(0, 0).addSecs(static_cast<int>(seconds % 86400)).toString(QStringLiteral("hh:mm:ss")));
}

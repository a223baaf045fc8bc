/*
 * Builds a fixed-size dialog that lays out the kit's buttons in captioned rows, and renders it to
 * an image. applyAppLook() sets the language, theme and style sheet for the whole application; it
 * needs the QApplication to exist, and main() calls it before it makes the window. The constructor
 * fills one row after another through row(), setting hover, pressed and disabled from code so that
 * they show without a mouse. snapshot() then grabs the finished dialog and paints it onto a plain
 * backdrop.
 */
#include "gallerywindow.h"

#include "klocale.h"
#include "pbottomlinebtnwidget.h"
#include "pubutton.h"
#include "pudialogtitlebar.h"
#include "puengine.h"
#include "puiconbutton.h"
#include "puicontexthbutton.h"
#include "puicontextvbutton.h"
#include "putitlebuttonwidget.h"
#include "puutils.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QPainter>

namespace {
// The label is made without a parent; it gets one when row() adds it to the content layout.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("QLabel{color:#999999;font-size:12px;}"));
    return label;
}

// Adds the caption and an empty horizontal layout below it, and returns that layout for the caller
// to fill. The outer layout owns it. Callers end with addStretch(), which keeps the widgets packed
// to the left.
QHBoxLayout *row(QVBoxLayout *into, const QString &title)
{
    into->addWidget(caption(title));
    auto *layout = PUUtils::newHBoxLayout();
    layout->setSpacing(10);
    into->addLayout(layout);
    return layout;
}

const QString kWindowIcons[] = {
    QStringLiteral(":/image_svg/btn_currency_windows_min_normal.svg"),
    QStringLiteral(":/image_svg/btn_currency_windows_enter_full_normal.svg"),
    QStringLiteral(":/image_svg/btn_currency_windows_leave_full_normal.svg"),
    QStringLiteral(":/image_svg/btn_currency_windows_close_normal.svg"),
};
} // namespace

void GalleryWindow::applyAppLook()
{
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    PUEngine::initThemeColors();
    PUEngine::setTheme(1);
    QByteArray css;
    // The sheets are joined in this order, and between rules of equal weight Qt lets the later one
    // win, so reordering the paths can change the look.
    for (const char *path : {":/skin.css", ":/style/skin.css", ":/all.css"}) {
        QFile file(QString::fromLatin1(path));
        // A sheet that cannot be opened is skipped without a message. The newline keeps the end of
        // one sheet apart from the start of the next.
        if (file.open(QIODevice::ReadOnly))
            css += file.readAll() + '\n';
    }
    qApp->setStyleSheet(QString::fromUtf8(css));
}

GalleryWindow::GalleryWindow(QWidget *parent) : PUContentDialog(parent)
{
    setTitle(QStringLiteral("Widget kit"));
    PUTitleButtonWidget *buttons = titleBar()->buttons();
    buttons->setMinBtnVisible(true);
    buttons->setFullBtnVisible(true);
    setDialogFixedSize(600, 470);

    auto *content = new QVBoxLayout(contentWidget());
    content->setContentsMargins(16, 8, 16, 12);
    content->setSpacing(6);

    auto *presets = row(content, QStringLiteral("Preset buttons"));
    const int presetTypes[] = {1, 2, 3, 5};
    const QString presetTexts[] = {QStringLiteral("Join class"), QStringLiteral("Start"),
                                   QStringLiteral("Details"), QStringLiteral("Replay")};
    // The types and texts are paired by index, so both arrays and the loop bound have to change
    // together.
    for (int i = 0; i < 4; ++i)
        presets->addWidget(new PUIconTextHButton(presetTypes[i], presetTexts[i], QString()));
    presets->addStretch();

    auto *states = row(content, QStringLiteral("Accent button: normal, hover, pressed, disabled"));
    // State 0 is left untouched as the normal look. The pressed look is produced by
    // setChecked(true), not by a real press.
    for (int state = 0; state < 4; ++state) {
        auto *b = new PUIconTextHButton(1, QStringLiteral("Join class"), QString());
        if (state == 1)
            b->setForceHover(true);
        if (state == 2)
            b->setChecked(true);
        if (state == 3)
            b->setEnabled(false);
        states->addWidget(b);
    }
    states->addStretch();

    auto *nav = row(content, QStringLiteral("Navigation: normal, hover, selected, badge"));
    const QString navIcons[] = {QStringLiteral("homepage"), QStringLiteral("class"),
                                QStringLiteral("icloud"), QStringLiteral("equipment")};
    const QString navTexts[] = {QStringLiteral("Courses"), QStringLiteral("Classes"),
                                QStringLiteral("Cloud"), QStringLiteral("Devices")};
    for (int i = 0; i < 4; ++i) {
        // The icon name fills the %1 of the path, so "class" gives icon_menu_class_normal.svg.
        auto *b = new PUIconTextHButton(
            8, navTexts[i],
            QStringLiteral(":/image_svg_invariable/icon_menu_%1_normal.svg").arg(navIcons[i]));
        if (i == 1)
            b->setForceHover(true);
        if (i == 2)
            b->setChecked(true);
        // The last entry shows the badge count and the dot on the same button.
        if (i == 3) {
            b->setBadgeCount(120);
            b->setShowDot(true);
        }
        nav->addWidget(b);
    }
    nav->addStretch();

    auto *icons = row(content, QStringLiteral("Window buttons: normal, hover, pressed, disabled"));
    // Each of the four icons is drawn in the four states, 16 buttons in all, with a gap after each
    // group of four.
    for (const QString &icon : kWindowIcons) {
        for (int state = 0; state < 4; ++state) {
            auto *b = new PUIconButton;
            PUUtils::setFixedSquareSize(b, 26);
            b->setIconPath(icon);
            if (state == 1)
                b->setForceHover(true);
            if (state == 2)
                b->setChecked(true);
            if (state == 3)
                b->setEnabled(false);
            icons->addWidget(b);
        }
        icons->addSpacing(12);
    }
    icons->addStretch();

    auto *tabs = row(content, QStringLiteral("Tabs and style-sheet buttons"));
    auto *future = new PBottomLineBtnWidget;
    future->setText(QStringLiteral("Upcoming"));
    // Only the first tab is checked, so the selected and the plain look stand side by side.
    future->setChecked(true);
    auto *history = new PBottomLineBtnWidget;
    history->setText(QStringLiteral("History"));
    tabs->addWidget(future);
    tabs->addWidget(history);
    tabs->addSpacing(16);
    // The loop number is also the style passed to setStyleName(): 1 for Update, 2 for Later, 3 for
    // Cancel.
    for (int n = 1; n <= 3; ++n) {
        auto *b = new PUButton;
        b->setText(n == 1 ? QStringLiteral("Update") : n == 2 ? QStringLiteral("Later")
                                                                  : QStringLiteral("Cancel"));
        b->setStyleName(n);
        b->setFixedSize(100, 32);
        tabs->addWidget(b, 0, Qt::AlignVCenter);
    }
    tabs->addStretch();

    auto *vertical = row(content, QStringLiteral("Icon above text"));
    const QString vTexts[] = {QStringLiteral("Cloud"), QStringLiteral("Local"), QStringLiteral("Picture")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new PUIconTextVButton;
        b->setFixedSize(64, 64);
        b->setIconPath(QStringLiteral(":/image_svg_invariable/icon_menu_%1_normal.svg")
                           .arg(i == 0 ? "icloud" : i == 1 ? "setting" : "homepage"));
        b->setText(vTexts[i]);
        if (i == 1)
            b->setForceHover(true);
        vertical->addWidget(b);
    }
    vertical->addStretch();
    // Takes up the spare height, so the rows stay together at the top.
    content->addStretch();
}

// Returns the dialog with a border of margin logical pixels on each side, at the same pixel ratio
// as the screen grab.
QImage GalleryWindow::snapshot(int margin) const
{
    // grab() is not a const method, hence the cast.
    const QImage dialog = const_cast<GalleryWindow *>(this)->grab().toImage();
    const qreal ratio = dialog.devicePixelRatio();
    const QSize logical = dialog.size() / ratio;
    // QImage sizes are in device pixels. At ratio 2 a 600 x 470 dialog grabs as 1200 x 940; with a
    // margin of 20 the logical size is 640 x 510 and the picture is 1280 x 1020.
    QImage picture((logical + QSize(2 * margin, 2 * margin)) * ratio, QImage::Format_ARGB32);
    // Set before the painter starts, so that it works in logical units and the margin offset below
    // scales with the ratio.
    picture.setDevicePixelRatio(ratio);
    // A new QImage has undefined pixels, so it is filled in full before the dialog is drawn over
    // it.
    picture.fill(QColor(QStringLiteral("#C8CDD3")));
    QPainter painter(&picture);
    painter.drawImage(QPoint(margin, margin), dialog);
    return picture;
}

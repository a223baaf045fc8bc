/*
 * Declares the score row, which takes its scores through updateUI and its team texts through
 * updateTeamMessage. The width functions are static, so a split can be computed without a row. The
 * accessors hand out the row's own widgets; the tables come back null once the canvas has deleted
 * them.
 */
#pragma once

#include "pkgrouptableview.h"
#include "pkuserinfo.h"
#include "synctypeconvert.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace KX {



// The contest's score row: team buttons with their member tables, icons, scores and bars.
class PKProgressWidget : public QFrame
{
    Q_OBJECT
public:
    // red + blue is panelWidth - 302, without the spacing between the bars.
    struct BarWidths
    {
        int red = 0;
        int blue = 0;
    };

    explicit PKProgressWidget(QWidget *panel);
    ~PKProgressWidget() override;

    // The panel's width on a screen this wide: 596 on 1920, never less.
    static int panelWidth(int screenWidth);
    // The width of the screen that shows the widget.
    static int screenWidthOf(const QWidget *widget);
    static BarWidths barWidths(int panelWidth, int redScore, int blueScore);

    void updateUI(const PKMetaSyncCmd &meta);
    void updateTeamMessage(int team);

    PKGroupTableView *redTable() const { return redTable_; }
    PKGroupTableView *blueTable() const { return blueTable_; }
    QPushButton *redTeamButton() const { return redTeamButton_; }
    QPushButton *blueTeamButton() const { return blueTeamButton_; }
    QLabel *redDropIcon() const { return redDropIcon_; }
    QLabel *blueDropIcon() const { return blueDropIcon_; }
    QFrame *redBar() const { return redBar_; }
    QFrame *blueBar() const { return blueBar_; }
    QLabel *redScoreLabel() const { return redScoreLabel_; }
    QLabel *blueScoreLabel() const { return blueScoreLabel_; }
    QPropertyAnimation *redBarAnimation() const { return redBarAnimation_; }
    QPropertyAnimation *blueBarAnimation() const { return blueBarAnimation_; }

signals:
    void clicked();

public slots:
    // 0 opens or closes the red table, any other value the blue one.
    void onUserTableButtonClicked(int group);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateBars();

    QFrame *redBar_;
    QFrame *blueBar_;
    QPushButton *redTeamButton_;
    QPushButton *blueTeamButton_;
    // Must stay declared after the bars: members are initialised in this order, and the
    // initialiser list passes redBar_ and blueBar_ to the animations as targets.
    QPropertyAnimation *redBarAnimation_;
    QPropertyAnimation *blueBarAnimation_;
    QLabel *redScoreLabel_;
    QLabel *blueScoreLabel_;
    // Created as children of the canvas, which may go first; the pointers then turn null, and the
    // destructor's delete does nothing.
    QPointer<PKGroupTableView> redTable_;
    QPointer<PKGroupTableView> blueTable_;
    int redScore_ = 0;
    int blueScore_ = 0;
    QLabel *redDropIcon_;
    QLabel *blueDropIcon_;
};

} // namespace KX

/*
 * Declares a bar with three combo boxes, a rotation switch and two click widgets, each with a
 * private slot of its own. onRotatingChanged differs from the other slots in taking the rotation
 * state as an argument. The getters return the bar's own widgets, not copies, so a caller that
 * changes one changes the bar, and each pointer is null until it is assigned.
 */
#pragma once

#include <QList>
#include <QWidget>

class PComboBox;
class PUClickeWidget;
class QComboBox;
class QLabel;
class QPushButton;
class QSpacerItem;

// The teacher's rotating-stage strip: the rotation switch, what rotates, in which order and how
// often, and the two room-wide actions. Every value is the stage manager's; the bar keeps none.
class PRotateStageToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit PRotateStageToolbar(QWidget *parent = nullptr);

    PComboBox *userBox() const { return m_comboBoxUser; }
    PComboBox *loopBox() const { return m_comboBoxLoop; }
    PComboBox *secsBox() const { return m_comboBoxSecs; }
    QPushButton *switchButton() const { return m_btnRotateStage; }
    QWidget *optionsWidget() const { return m_widgetOp; }
    // After changeSize() on the spacer its layout must be invalidated, or the new size is not
    // picked up.
    QSpacerItem *stretchSpacer() const { return m_stretch; }
    PUClickeWidget *closeAllMicButton() const { return m_btnCloseAllMic; }
    PUClickeWidget *stageOffAllButton() const { return m_btnStageOffAll; }

private slots:
    void onUserCurrentIndexChanged(int index);
    void onLoopCurrentIndexChanged(int index);
    void onSecsCurrentIndexChanged(int index);
    void onSwitchClicked();
    void onRotatingChanged(bool isRotating);
    void onCloseAllMic();
    void onStageOffAll();

private:
    void buildForm();
    void addComboItem(QComboBox *box, const QString &text, int value);
    void selectComboItem(QComboBox *box, int value);
    void setSwitchState(bool on);
    void initData();
    void initUserCombo();
    // The value comes back through the pointer and success through the bool, so no int has to be
    // reserved to mean "no value".
    bool comboValue(QComboBox *box, int index, int *value) const;

    int m_dataRole = 0;
    QList<QComboBox *> m_comboBoxes;
    QLabel *m_labelRotateStage = nullptr;
    QPushButton *m_btnRotateStage = nullptr;
    QWidget *m_widgetOp = nullptr;
    PComboBox *m_comboBoxUser = nullptr;
    PComboBox *m_comboBoxLoop = nullptr;
    PComboBox *m_comboBoxSecs = nullptr;
    QLabel *m_labelUser = nullptr;
    QLabel *m_labelLoop = nullptr;
    QLabel *m_labelSecs = nullptr;
    QSpacerItem *m_stretch = nullptr;
    PUClickeWidget *m_btnCloseAllMic = nullptr;
    PUClickeWidget *m_btnStageOffAll = nullptr;
};

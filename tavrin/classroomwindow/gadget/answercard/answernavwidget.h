#pragma once

#include <QFrame>
#include <QMap>
#include <QVector>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace KX {

// The line above an answer-card page: a title, or one button per topic with a remove button
// over the last one and small marks on the topics' corners.
class AnswerNavWidget : public QFrame
{
    Q_OBJECT
public:
    explicit AnswerNavWidget(QWidget *parent = nullptr);

    void addNavBtn(int index);
    // The mark on the topic's button corner, made hidden on first use; null for a topic without a
    // button, or after remove.
    QWidget *cornerMark(int index, bool remove = false);
    void removeCornerMark(int index);
    void setNavChecked(int index);
    void setRemovable(bool removable) { removable_ = removable; }
    // Empties the line; button mode shows topic buttons, label mode the title.
    void reset(bool buttonMode);
    void showRemoveButton();
    void placeCornerMarks();

    bool isButtonMode() const { return button_mode_; }
    QLabel *titleLabel() const { return title_label_; }
    QPushButton *removeButton() const { return remove_btn_; }
    QVector<QPushButton *> navButtons() const { return nav_btns_; }
    QButtonGroup *buttonGroup() const { return group_; }

signals:
    void navTo(int number);
    void oneBtnRemoved();

public slots:
    void removeOneNavBtn();
    void onNavBtnClicked();

protected:
    QPushButton *createNavBtn(int index);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    QHBoxLayout *layout_ = nullptr;
    QLabel *title_label_ = nullptr;

private:
    QPushButton *remove_btn_ = nullptr;
    QVector<QPushButton *> nav_btns_;
    QButtonGroup *group_ = nullptr;
    bool button_mode_ = false;
    QMap<int, QWidget *> corner_marks_;
    bool removable_ = true;
};

} // namespace KX

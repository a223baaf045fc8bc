#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace KX {

class CustomLineEdit;

// The page bar of an interactive page: previous, page number, page count, next. It reports
// the user's wish only; its owner turns it into page scripts.
class H5CWToolbar : public QFrame
{
    Q_OBJECT
public:
    explicit H5CWToolbar(QWidget *parent = nullptr);

    void setTotalPage(int n);
    void setCurrentPage(int n);
    int totalPage() const { return total_pages_; }
    int currentPage() const { return current_page_; }

    QPushButton *preButton() const { return pre_btn_; }
    QPushButton *nextButton() const { return next_btn_; }
    QLabel *pageLabel() const { return page_label_; }
    CustomLineEdit *pageEdit() const { return page_edit_; }

signals:
    void signal_preClicked();
    void signal_nextClicked();
    void signal_pageChanged(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int total_pages_ = 0;
    int current_page_ = 0;
    QPushButton *pre_btn_ = nullptr;
    QPushButton *next_btn_ = nullptr;
    QLabel *page_label_ = nullptr;
    CustomLineEdit *page_edit_ = nullptr;
};

} // namespace KX

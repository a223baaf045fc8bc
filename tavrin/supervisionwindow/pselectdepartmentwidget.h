#pragma once

#include "wyxhttpaccount.h"

#include <QList>
#include <QModelIndex>
#include <QWidget>

class PColumnModel;
class PColumnView;
class QPushButton;

// The pop-up under the department selector: the organisation's department tree as columns, each
// click opening the sub-departments of the clicked one. It reports the department picked.
class PSelectDepartmentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PSelectDepartmentWidget(const QList<WYXHttp::DeptInfo> &depts, QWidget *parent = nullptr);

    // The tree of depts with its root current; null when no department is a root.
    static PColumnModel *createModel(const QList<WYXHttp::DeptInfo> &depts);

    WYXHttp::DeptInfo currentDeptInfo() const;
    // The current department's id followed by the ids of every department below it.
    QList<int> getSelectedIds() const;

    PColumnView *columnView() const { return m_view; }
    PColumnModel *model() const { return m_model; }

signals:
    void sigDeptSelected(WYXHttp::DeptInfo info);

private slots:
    void on_btn_cancel_clicked();
    void onColumnChanged(int count);
    void on_btn_ok_clicked();
    void onColumnViewItemDoubleClicked(QModelIndex index);
    void onIndexClicked(QModelIndex index);

private:
    void buildForm();

    QWidget *m_widgetBg = nullptr;
    QWidget *m_widgetBtn = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
    PColumnView *m_view = nullptr;
    PColumnModel *m_model = nullptr;
};

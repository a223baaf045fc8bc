/*
 * Holds the roster page together: the table model feeds a sort and filter proxy, and the proxy
 * feeds the table view. Slots take input from the header controls, the filter popup and the course
 * manager, and turn it into calls on the proxy, the model or the labels. The page keeps ownership
 * of what its accessors return.
 */
#pragma once

#include "wyx_defines.h"

#include <QSharedPointer>
#include <QWidget>

class PClassUserListTableModel;
class PCourse;
class PSortFilterProxyModel;
class PTableView;
class PUClickeWidget;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace KX {
class LoadFailPanel;
class CustomEditBox;
class FilterGroupListWidget;
} // namespace KX

// The course roster page: the course id with its copy button, the online and total counts,
// a name search, a refresh button and the roster table with its group and online filters.
class PClassUserListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PClassUserListWidget(QWidget *parent = nullptr);

    PTableView *tableView() const { return m_tableView; }
    PClassUserListTableModel *model() const { return m_model; }
    PSortFilterProxyModel *proxyModel() const { return m_proxyModel; }
    KX::CustomEditBox *searchEdit() const { return m_searchEdit; }
    // Null until a filterable header is first clicked; the next popup replaces the object, so the
    // pointer should not be stored.
    KX::FilterGroupListWidget *filterWidget() const { return m_filterWidget.data(); }
    QLabel *courseValue() const { return m_labelCourseValue; }
    QLabel *countValue() const { return m_labelOnlineAndAllValue; }
    QPushButton *refreshButton() const { return m_btnRefresh; }
    PUClickeWidget *copyButton() const { return m_btnCourseCopy; }
    // Shown in place of the table while the last load of the roster failed.
    KX::LoadFailPanel *failPanel() const { return m_failPanel; }

public slots:
    void onResfreshBtnClicked();
    void onSectionClicked(int logicalIndex);
    // The id carries the column number that onSectionClicked() gave to the popup.
    void onSelectFinished(QVariant id, QList<WYXFilter::Data> itemDatas);
    void onSearchName();
    void onNumberChanged(int onlineCount, int total);
    void onCurrentCourseChanged(QSharedPointer<PCourse> courseObj);
    void onCourseDataChagned(int type);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void updateGroup();
    void copyCourseId();

    // Reached through the user manager's signal, with false for a failed load.
    void onStudentsLoaded(bool ok);

    PTableView *m_tableView = nullptr;
    KX::LoadFailPanel *m_failPanel = nullptr;
    PClassUserListTableModel *m_model = nullptr;
    PSortFilterProxyModel *m_proxyModel = nullptr;
    KX::CustomEditBox *m_searchEdit = nullptr;
    // True means the next show event triggers a refresh; set again on each hide.
    bool m_firstShow = true;
    // Forward declaration is enough here, because QSharedPointer binds its deleter where the popup
    // is created. As a member it is destroyed before QWidget deletes its children, so the popup is
    // deleted once.
    QSharedPointer<KX::FilterGroupListWidget> m_filterWidget;

    QVBoxLayout *m_verticalLayout = nullptr;
    QWidget *m_widget2 = nullptr;
    QLabel *m_labelCourseKey = nullptr;
    PUClickeWidget *m_btnCourseValue = nullptr;
    QLabel *m_labelCourseValue = nullptr;
    PUClickeWidget *m_btnCourseCopy = nullptr;
    QWidget *m_widgetSearch = nullptr;
    // Empty slot from buildForm() that later receives m_searchEdit.
    QVBoxLayout *m_vLayoutSearch = nullptr;
    QLabel *m_labelOnlineAndAllKey = nullptr;
    QLabel *m_labelOnlineAndAllValue = nullptr;
    QPushButton *m_btnRefresh = nullptr;
};

#pragma once

#include "supervisionfiltereddata.h"
#include "wyxhttpaccount.h"

#include <QPointer>
#include <QWidget>

class PComboBox;
class PSelectDepartmentWidget;
class QHBoxLayout;
class QLabel;
class QSpacerItem;

namespace KX {
class CustomEditBox;
}

// The bar above the supervision grid: subject, grade, organisation and department selectors and
// a search box for the host's name or phone. Subject, grade, department and text make the filter
// data, sent on every change; another organisation is sent on its own.
class PSupervisionFilterToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit PSupervisionFilterToolbar(QWidget *parent = nullptr);
    ~PSupervisionFilterToolbar() override;

    void setFilterInfo(const WYXHttp::RspOrgConfig &config);

    KX::SupervisionFilteredData::Data filterData() const { return m_filterData; }
    PComboBox *subjectBox() const { return m_comboBoxSubject; }
    PComboBox *gradeBox() const { return m_comboBoxGrade; }
    PComboBox *orgBox() const { return m_comboBoxOrg; }
    PComboBox *deptBox() const { return m_comboBoxDept; }
    QLabel *orgLabel() const { return m_labelOrg; }
    QLabel *deptLabel() const { return m_labelDept; }
    KX::CustomEditBox *searchBox() const { return m_searchBox; }
    PSelectDepartmentWidget *departmentPicker() const { return m_picker; }

signals:
    void sigFilterDataChanged(KX::SupervisionFilteredData::Data data);
    void sigOrgChanged(int orgId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onDeptSelected(WYXHttp::DeptInfo info);
    void onGradeIndexChanged(int index);
    void onSubjectIndexChanged(int index);
    void onSearchTextChagned(QString text);
    void onSearchNeeded();
    void onOrgIndexChanged(int index);

private:
    void buildForm();
    PComboBox *newSelector();
    // The width its row needs, within the bar's bounds.
    void fitToContent();
    QLabel *newLabel(const char *objectName);
    QSpacerItem *addSpacer(int width);
    void showPair(QLabel *label, PComboBox *box, QSpacerItem *before, QSpacerItem *between, bool shown);
    void emitFilterData();

    QHBoxLayout *m_layout = nullptr;
    QLabel *m_labelSubject = nullptr;
    QLabel *m_labelGrade = nullptr;
    QLabel *m_labelOrg = nullptr;
    QLabel *m_labelDept = nullptr;
    QLabel *m_labelTeacher = nullptr;
    PComboBox *m_comboBoxSubject = nullptr;
    PComboBox *m_comboBoxGrade = nullptr;
    PComboBox *m_comboBoxOrg = nullptr;
    PComboBox *m_comboBoxDept = nullptr;
    QSpacerItem *m_spacerBeforeOrg = nullptr;
    QSpacerItem *m_spacerOrg = nullptr;
    QSpacerItem *m_spacerBeforeDept = nullptr;
    QSpacerItem *m_spacerDept = nullptr;
    QWidget *m_widgetSearch = nullptr;
    QPointer<PSelectDepartmentWidget> m_picker;
    KX::CustomEditBox *m_searchBox = nullptr;
    KX::SupervisionFilteredData::Data m_filterData;
    int m_emitted = 0; // filter changes sent so far
};

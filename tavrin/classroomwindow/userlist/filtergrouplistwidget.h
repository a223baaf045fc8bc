#pragma once

#include "wyx_defines.h"

#include <QList>
#include <QVariant>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace KX {

class FilterGroupListItemWidget;

// The check list that opens under a filterable column header: an all row, one row per value,
// Cancel and OK. OK hands back the checked value rows; Cancel and a click outside hand back nothing.
class FilterGroupListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FilterGroupListWidget(const QList<WYXFilter::Data> &items, QWidget *parent = nullptr);

    void setId(const QVariant &id) { m_id = id; }
    QVariant id() const { return m_id; }
    QListWidget *listWidget() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Row 0 is the all row.
    FilterGroupListItemWidget *row(int index) const;
    int rowCount() const;

signals:
    void sigSelectFinished(QVariant id, QList<WYXFilter::Data> items);

public slots:
    void onCheckedChanged(int type, bool checked);
    void on_btnCancel_clicked();
    void on_btnOK_clicked();

private:
    void addRow(int type, const WYXFilter::Data &item, bool atTop);
    bool isAllChecked() const;

    QVariant m_id;
    QListWidget *m_list = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace KX

Q_DECLARE_METATYPE(QList<WYXFilter::Data>)

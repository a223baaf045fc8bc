#pragma once

#include "wyxhttptool.h"

#include <QAbstractTableModel>
#include <QTime>
#include <QVector>

namespace KX {

// One participant's line of a topic's detail table.
struct AnswerStatisticsRow
{
    int uid = 0;
    QString group_name;
    QString nick_name;
    QTime time = QTime(0, 0);
    QString answer;
    int committed = 0;
};

// Who answered one topic, fastest first, then the students in the room who have not.
class AnswerStatisticsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { GroupColumn = 0, NickColumn, SpeakColumn, TimeColumn, AnswerColumn, ColumnCount };
    static constexpr int UidRole = Qt::UserRole + 2;

    explicit AnswerStatisticsTableModel(QObject *parent = nullptr);

    void setCardInfo(int topicIndex, const WYXHttp::RspCardInfo *info);
    QVector<AnswerStatisticsRow> rows() const { return rows_; }
    // The rows stay; views repaint what depends on the room (the big-head icons).
    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void OnItemClicked(const QModelIndex &index);

signals:
    void sigSpeakTip(QString txt);

private:
    QVector<AnswerStatisticsRow> rows_;
};

} // namespace KX

#pragma once

#include "finishdata.h"
#include "puser.h"

#include <QAbstractItemModel>
#include <QUuid>
#include <QVector>

namespace KX {

class PraiseRankingSortProxy;

// The students of the course by the likes they received: loaded from the service, then kept
// current from the room's live praise counts.
class PraiseRankingTableModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { MedalColumn = 0, GroupColumn = 1, NickColumn = 2, CountColumn = 3, ColumnCount = 4 };
    enum Role { MedalRole = Qt::UserRole, CountRole = Qt::UserRole + 1, UidRole = Qt::UserRole + 2 };

    struct Row
    {
        uint32_t uid = 0;
        QString group_name;
        QString nick_name;
        uint32_t count = 0;
        int32_t medal = -1;
    };

    explicit PraiseRankingTableModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Asks the service for the course's ranking; only the answer to the last ask is taken.
    void request(const QString &courseId);
    QString courseId() const { return m_courseId; }
    QUuid pendingRequest() const { return m_requestId; }

    void setProxy(PraiseRankingSortProxy *proxy) { m_proxy = proxy; }
    PraiseRankingSortProxy *proxy() const { return m_proxy; }
    const QVector<Row> &rows() const { return m_rows; }

    // Medal 0, 1, 2 for the three highest distinct counts above 0, -1 for the rest.
    static void assignMedals(QVector<Row> &rows);

public slots:
    void onUserDataChanged(uint32_t uid, PUser::ChangeTypes type, QVariant value);
    void onRequestFinished(WYXHttp::FinishData data);

private:
    QVector<Row> m_rows;
    PraiseRankingSortProxy *m_proxy = nullptr;
    QString m_courseId;
    QUuid m_requestId;
};

} // namespace KX

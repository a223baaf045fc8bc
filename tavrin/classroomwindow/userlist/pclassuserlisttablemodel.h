#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QMap>

// The course roster over the course model's student list: group, name, nick name, online
// state, attendance, device, network and version. The rows are read from the list on every call.
class PClassUserListTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PClassUserListTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

    void refreshData();
    bool isRequesting() const { return m_requesting; }
    QList<int> hiddenColumns() const { return {}; }

    static QString minutesText(qint64 seconds);

signals:
    void sigNumberChanged(int onlineCount, int total);

public slots:
    void onRequestStudensFinished(bool ok);

private:
    bool m_requesting = false;
    QMap<int, bool> m_filterStates;
    QStringList m_headers;
};

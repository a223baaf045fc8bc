#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// The rows of a log-upload record database as the uploader would see them, in insertion order,
// read on a connection of their own that is closed again. Tests using it link Qt5::Sql.
namespace UploadRecords {

struct Row
{
    QString logType;
    QString fileName;
    QString filePath;
    QString userPhoneNum;
    QString v1;
    int flag = 0;
};

inline QList<Row> read(const QString &db)
{
    const QString connection = QStringLiteral("upload-records-peek");
    QList<Row> out;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        c.setDatabaseName(db);
        if (c.open()) {
            QSqlQuery q(c);
            q.exec(QStringLiteral("select logType, fileName, filePath, userPhoneNum, v1, flag "
                                  "from LogUploadRecord_v2 order by id"));
            while (q.next())
                out << Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toString(), q.value(5).toInt()};
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return out;
}

} // namespace UploadRecords

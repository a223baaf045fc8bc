#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace KX {

// Where the user left each course's replay, so that the next replay of the course resumes
// there: one SQLite table in the user's replays folder and a copy of it in memory.
// One record object can be open at a time (the connection name is fixed).
class ReplayRecord : public QObject
{
    Q_OBJECT
public:
    struct Record
    {
        QString course_id;
        int pos = 0;
    };

    static const char *const kConnectionName; // "replay_record"
    static const char *const kTableName;      // "replay_record"

    explicit ReplayRecord(QObject *parent = nullptr);
    ~ReplayRecord() override;

    // Opens the database and loads every row; every other operation does nothing before it.
    bool Init();
    bool isOpened() const { return opened_; }

    bool AddRecord(const Record &record);
    bool UpdateRecord(const Record &record);
    bool DeleteRecord(const QString &course_id);
    // Adds the course's record, or updates it when the course has one already.
    bool SaveRecord(const Record &record);
    // False when not opened; otherwise out becomes a copy of the records.
    bool GetRecords(QHash<QString, Record> &out) const;

private:
    bool LoadRecords();

    bool opened_ = false;
    QHash<QString, Record> records_;
};

} // namespace KX

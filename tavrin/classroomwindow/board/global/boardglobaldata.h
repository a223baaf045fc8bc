#pragma once

#include "singleton.h"

#include <QColor>
#include <QCursor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class QGraphicsSceneMouseEvent;

namespace KX {

class BoardStandardObject;

// Board-wide state shared by every board of the classroom. GUI thread only.
class BoardGlobalData : public QObject, public Utility::Singleton<BoardGlobalData>
{
    Q_OBJECT
    friend class Utility::Singleton<BoardGlobalData>;

public:
    static const QColor &defaultTextColor();
    static const QColor &defaultWritingColor();

    int getUserId() const;
    bool isLocalUser(int uid) const;
    QString getUserName(int uid) const;
    bool isTeacher(int uid) const;
    bool isLocalTeacherOrSelf(int uid) const;
    bool isUserAuthorized(int uid) const;

    int textSize() const { return m_textSize; }
    void setTextSize(int size) { m_textSize = size; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    int writingWidth() const { return m_writingWidth; }
    void setWritingWidth(int width);
    QColor writingColor() const { return m_writingColor; }
    void setWritingColor(const QColor &color);

    void applyRoleDefaults(bool teacherOrAssistant);
    void reset();

    int nextUnitId() { return ++m_unitCounter; }
    void setCurrentUnitId(int id) { m_unitCounter = id; }

    bool hasIdRange() const { return m_idBase != -1 && m_idLimit != -1; }
    void setIdRange(int base, int limit);
    // A block the room granted: used at once when the current one is spent, else kept for when
    // it is.
    void grantIdBlock(int base, int limit);
    // 0 when there is no id to give: no range, or the range spent before the next block came.
    // The ids past the limit belong to other participants' blocks. The next block is asked for
    // while a few ids are left, so drawing goes on without a gap.
    int nextObjectId();
    static constexpr int kIdsLeftWhenAsking = 16;

    void addPendingZObject(BoardStandardObject *object);
    void updatePendingZObject(int z);
    int pendingZObjectCount() const { return m_pendingZObjects.size(); }

    QStringList getAIList();
    bool hasAIList() const { return !m_aiList.isEmpty(); }
    QString getAIChoice() const { return m_aiChoice; }
    void setAIChoice(const QString &choice) { m_aiChoice = choice; }

signals:
    // Ids can be given again: objects that got 0 may take theirs now.
    void objectIdsAvailable();
    void textColorChanged();
    void writingWidthChanged();
    void writingColorChanged();

private:
    BoardGlobalData();
    ~BoardGlobalData() override = default;

    bool readIdentity(int uid, unsigned char *identity, unsigned int *stateBits) const;
    void removePending(BoardStandardObject *object);
    void requestIdBlock();

    int m_textSize = 50;
    int m_writingWidth = 4;
    QColor m_textColor;
    QColor m_writingColor;
    int m_unitCounter = 0;
    int m_idBase = -1;
    int m_idLimit = -1;
    bool m_idBlockRequested = false;
    int m_nextBase = -1; // a granted block waiting for the current one to be spent
    int m_nextLimit = -1;
    QList<BoardStandardObject *> m_pendingZObjects;
    QString m_aiChoice;
    QStringList m_aiList;
};

// A label made a single folder name: separators, "." and ".." and control characters replaced.
QString safeFolderName(const QString &label);

// Clamps the event's scene position and last scene position into the shown part of its view,
// less 10 on each side.
void clampSceneMouseEvent(QGraphicsSceneMouseEvent *event);

// Pen pictures as half-size pixmaps and 32 x 32 cursors, loaded on demand.
class BoardPenImageCache
{
public:
    static BoardPenImageCache *getInstance();
    static QString resourcePath(int key);

    QCursor getCursor(int key, const QPoint &hotSpot);
    QPixmap getPixmap(int key, const QSize &size = QSize());

private:
    BoardPenImageCache() = default;

    QHash<int, QPixmap> m_pixmaps;
    QHash<int, QCursor> m_cursors;
};

} // namespace KX

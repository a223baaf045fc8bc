/*
 * Holds the state the board's parts share: the drawing defaults, the range of object ids, the
 * objects waiting for a z value, and lookups of users and their rights. Ids come from a current
 * block with one reserve block behind it; a new block is requested before the current one runs
 * out, and a signal tells when ids can be had again. Objects waiting for z are served in the order
 * they were added. Free helpers clean folder names and confine mouse events, and a cache provides
 * pen cursors and pictures.
 */
#include "boardglobaldata.h"

#include "boardcolor.h"
#include "boardstandardobject.h"
#include "izoneframe.h"
#include "ploginmanager.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QCoreApplication>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QScrollBar>

namespace KX {

namespace {

constexpr unsigned char kTeacherIdentity = 9;
constexpr unsigned int kAuthBit = 16;

const QHash<int, QString> &penImagePaths()
{
    static const QHash<int, QString> table{
        {1, QStringLiteral(":/Image/Pen/Eraser.png")},       {2, QStringLiteral(":/Image/Pen/Pointer.png")},
        {3, QStringLiteral(":/Image/Pen/MouseSelect.png")},  {10, QStringLiteral(":/Image/Pen/PenRed.png")},
        {11, QStringLiteral(":/Image/Pen/PenBlue.png")},     {12, QStringLiteral(":/Image/Pen/PenBlack.png")},
        {13, QStringLiteral(":/Image/Pen/PenGreen.png")},    {14, QStringLiteral(":/Image/Pen/PenPurple.png")},
        {15, QStringLiteral(":/Image/Pen/PenGrey.png")},     {16, QStringLiteral(":/Image/Pen/PenYellow.png")},
        {17, QStringLiteral(":/Image/Pen/PenPink.png")},
    };
    return table;
}

const QSize kCursorSize(32, 32);

} // namespace

const QColor &BoardGlobalData::defaultTextColor()
{
    // Fixed at the first call, together with the palette it is taken from.
    static const QColor color = castToColor(2);
    return color;
}

const QColor &BoardGlobalData::defaultWritingColor()
{
    static const QColor color = castToColor(2);
    return color;
}

BoardGlobalData::BoardGlobalData() : m_textColor(defaultTextColor()), m_writingColor(defaultWritingColor()) {}

int BoardGlobalData::getUserId() const { return PLoginManager::getInstance()->getInfo().uid; }

bool BoardGlobalData::isLocalUser(int uid) const { return uid == getUserId(); }

// Gives an empty name both without a zone frame and when the lookup returns anything but 0.
QString BoardGlobalData::getUserName(int uid) const
{
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    MultiSdk::UserInfo info;
    if (!frame || frame->get_user(uint(uid), &info) != 0)
        return QString();
    return QString::fromStdString(info.nick_name);
}

// The id -1 means the local user, who is read through a separate call. The result only tells
// whether there was a frame, not whether the user was found; in either case both outputs are
// written from the record.
bool BoardGlobalData::readIdentity(int uid, unsigned char *identity, unsigned int *stateBits) const
{
    MultiSdk::UserInfo info;
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    if (frame) {
        // An unfilled record reads as nobody in particular.
        if (uid == -1 || isLocalUser(uid))
            frame->get_local_user(&info);
        else
            frame->get_user(uint(uid), &info);
    }
    *identity = info.identity;
    *stateBits = info.state_bits;
    return frame != nullptr;
}

bool BoardGlobalData::isTeacher(int uid) const
{
    unsigned char identity = 0;
    unsigned int bits = 0;
    readIdentity(uid, &identity, &bits);
    return identity == kTeacherIdentity;
}

bool BoardGlobalData::isLocalTeacherOrSelf(int uid) const { return isTeacher(-1) || isLocalUser(uid); }

bool BoardGlobalData::isUserAuthorized(int uid) const
{
    unsigned char identity = 0;
    unsigned int bits = 0;
    readIdentity(uid, &identity, &bits);
    // Tests a single bit, so other state bits do not matter: 17 (16 + 1) passes, 15 does not.
    return (bits & kAuthBit) != 0;
}

void BoardGlobalData::setTextColor(const QColor &color)
{
    // Setting the same value again is silent, so listeners that write the value back cannot loop.
    if (color == m_textColor)
        return;
    m_textColor = color;
    emit textColorChanged();
}

void BoardGlobalData::setWritingWidth(int width)
{
    if (width == m_writingWidth)
        return;
    m_writingWidth = width;
    emit writingWidthChanged();
}

void BoardGlobalData::setWritingColor(const QColor &color)
{
    if (color == m_writingColor)
        return;
    m_writingColor = color;
    emit writingColorChanged();
}

// Assigns the members directly and emits no change signals, so whoever shows these values has to
// read them again afterwards.
void BoardGlobalData::applyRoleDefaults(bool teacherOrAssistant)
{
    m_textSize = 50;
    m_writingWidth = 4;
    const QColor color = castToColor(teacherOrAssistant ? 1 : 2);
    m_textColor = color;
    m_writingColor = color;
}

// Drops the reserve block as well as the current one, so nextObjectId returns 0 until a new range
// arrives. The waiting objects are only forgotten, not deleted. Like applyRoleDefaults, it emits
// nothing.
void BoardGlobalData::reset()
{
    m_textSize = 50;
    m_writingWidth = 4;
    m_textColor = defaultTextColor();
    m_writingColor = defaultWritingColor();
    m_unitCounter = 0;
    m_idBase = -1;
    m_idLimit = -1;
    m_idBlockRequested = false;
    m_nextBase = -1;
    m_nextLimit = -1;
    m_pendingZObjects.clear();
    m_aiChoice.clear();
    m_aiList.clear();
}

// Replaces the range outright and discards any reserve and open request, unlike grantIdBlock,
// which adds to what is there.
void BoardGlobalData::setIdRange(int base, int limit)
{
    m_idBase = base;
    m_idLimit = limit;
    m_idBlockRequested = false;
    m_nextBase = -1;
    m_nextLimit = -1;
    if (hasIdRange() && m_idBase < m_idLimit)
        emit objectIdsAvailable();
}

void BoardGlobalData::grantIdBlock(int base, int limit)
{
    m_idBlockRequested = false;
    // While the current block still has ids the new one is parked as the reserve; switching now
    // would waste the rest. No signal is needed then, since ids never ran out.
    if (hasIdRange() && m_idBase < m_idLimit) {
        m_nextBase = base;
        m_nextLimit = limit;
        return;
    }
    m_idBase = base;
    m_idLimit = limit;
    if (hasIdRange() && m_idBase < m_idLimit)
        emit objectIdsAvailable();
}

void BoardGlobalData::requestIdBlock()
{
    // One request at a time, and none while a reserve is waiting. Without this check each id taken
    // near the end of a block would ask again.
    if (m_idBlockRequested || m_nextLimit != -1)
        return;
    m_idBlockRequested = true;
    LOG_INFO(QStringLiteral("id range running out") + QLatin1Char(':')
             + QStringList({QStringLiteral("base=%1").arg(m_idBase), QStringLiteral("limit=%1").arg(m_idLimit)})
                   .join(QLatin1Char(',')));
    ZoneFrameWrapper::instance()->RequestBoardObjectIdBlock();
}

// Returns 0 when no id can be given, so callers must check for it. The base is the last id used
// and the limit is still valid: base 10 and limit 12 give 11, then 12, and after that the reserve
// is taken up or 0 returned.
int BoardGlobalData::nextObjectId()
{
    // Without a range the classroom asks for the first block itself.
    if (!hasIdRange())
        return 0;
    if (m_idBase >= m_idLimit && m_nextLimit != -1) {
        m_idBase = m_nextBase;
        m_idLimit = m_nextLimit;
        m_nextBase = -1;
        m_nextLimit = -1;
    }
    if (m_idBase >= m_idLimit) {
        requestIdBlock();
        return 0;
    }
    const int id = ++m_idBase;
    // Asks while some ids are left, so that the next block can arrive before this one is used up.
    if (m_idLimit - m_idBase <= kIdsLeftWhenAsking)
        requestIdBlock();
    return id;
}

// The list does not own the object; it must drop the pointer when the object goes. Both signals
// may fire for one object, and the second removal simply finds nothing. The lambdas only compare
// the pointer and do not use the object behind it.
void BoardGlobalData::addPendingZObject(BoardStandardObject *object)
{
    m_pendingZObjects.append(object);
    connect(object, QOverload<>::of(&BoardObject::destroyed), this, [this, object] { removePending(object); });
    // An object deleted without destroy() must not stay behind as a dangling pointer either.
    connect(object, QOverload<QObject *>::of(&QObject::destroyed), this, [this, object] { removePending(object); });
}

void BoardGlobalData::removePending(BoardStandardObject *object) { m_pendingZObjects.removeOne(object); }

void BoardGlobalData::updatePendingZObject(int z)
{
    LOG_INFO(QStringLiteral("z=%1").arg(z));
    if (m_pendingZObjects.isEmpty())
        return;
    // A z value carries no object id and is matched by order alone: the first value goes to the
    // object added first. An object added in the wrong order would therefore get another one's z.
    BoardStandardObject *object = m_pendingZObjects.takeFirst();
    if (!object)
        return;
    object->setZ(z);
    emit object->modified();
}

QStringList BoardGlobalData::getAIList()
{
    // A filled list is served from memory until reset. An empty one is read again at each call, so
    // a file that appears later is still picked up.
    if (!m_aiList.isEmpty())
        return m_aiList;
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/AI.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return m_aiList;
    while (true) {
        const QByteArray line = file.readLine();
        // Only the end of the file, or a read error, gives an empty array: a blank line still
        // holds its line break and becomes an empty entry after trimming.
        if (line.isEmpty())
            break;
        m_aiList.append(QString::fromLocal8Bit(line).trimmed());
    }
    file.close();
    if (!m_aiList.isEmpty())
        m_aiChoice = m_aiList.first();
    return m_aiList;
}

// Makes one path component out of a label. Separators and control characters become underscores,
// so "a/b" gives "a_b". The empty label and "." give "_", and ".." gives "__", because these would
// otherwise name no folder, the current one or its parent.
QString safeFolderName(const QString &label)
{
    if (label.isEmpty() || label == QLatin1String(".") || label == QLatin1String(".."))
        return QString(qMax(1, label.size()), QLatin1Char('_'));
    QString name = label;
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return name;
}

void clampSceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return;
    QPointF pos = event->scenePos();
    QPointF last = event->lastScenePos();
    QRectF area(0, 0, 0, 0);
    QWidget *widget = event->widget();
    if (widget) {
        // A view delivers scene events with its viewport as the widget, so the parent is the view
        // itself. An 800 by 600 view scrolled down to 1000 gives x from 10 to 790 and y from 1010
        // to 1590. The scroll values serve directly as scene coordinates, which assumes an
        // unscaled view. Without a view the area is empty and both points end at (0, 0).
        if (auto *view = qobject_cast<QGraphicsView *>(widget->parentWidget())) {
            const QScrollBar *h = view->horizontalScrollBar();
            const QScrollBar *v = view->verticalScrollBar();
            area = QRectF(QPointF(h ? h->value() : 0, v ? v->value() : 0), QSizeF(view->size()))
                       .adjusted(10, 10, -10, -10);
        }
    }
    auto clamp = [&area](QPointF &p) {
        if (p.y() < area.top())
            p.setY(area.top());
        if (p.x() < area.left())
            p.setX(area.left());
        if (p.x() > area.right())
            p.setX(area.right());
        if (p.y() > area.bottom())
            p.setY(area.bottom());
    };
    clamp(pos);
    clamp(last);
    event->setScenePos(pos);
    event->setLastScenePos(last);
}

BoardPenImageCache *BoardPenImageCache::getInstance()
{
    static BoardPenImageCache cache;
    return &cache;
}

QString BoardPenImageCache::resourcePath(int key) { return penImagePaths().value(key); }

// The cache is keyed by the picture alone: the hot spot of the first call stays with the cursor,
// so a key should be used with one hot spot throughout.
QCursor BoardPenImageCache::getCursor(int key, const QPoint &hotSpot)
{
    const auto it = m_cursors.constFind(key);
    if (it != m_cursors.constEnd())
        return it.value();
    QPixmap pixmap(resourcePath(key));
    if (!pixmap.isNull() && pixmap.size() != kCursorSize)
        pixmap = pixmap.scaled(kCursorSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A picture that cannot be loaded still gives a cursor, and it is kept.
    const QCursor cursor = pixmap.isNull() ? QCursor() : QCursor(pixmap, hotSpot.x(), hotSpot.y());
    m_cursors.insert(key, cursor);
    return cursor;
}

// The picture is stored at half its size, so 48 by 48 is kept as 24 by 24, and a requested size is
// scaled from that copy without being cached. A failed load stores nothing: the caller gets a null
// pixmap and the next call tries again.
QPixmap BoardPenImageCache::getPixmap(int key, const QSize &size)
{
    if (!m_pixmaps.contains(key)) {
        QPixmap loaded;
        if (loaded.load(resourcePath(key))) {
            const QSize half(qRound(loaded.width() * 0.5), qRound(loaded.height() * 0.5));
            m_pixmaps.insert(key, loaded.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    const QPixmap cached = m_pixmaps.value(key);
    if (size.isValid() && !cached.isNull())
        return cached.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return cached;
}

} // namespace KX

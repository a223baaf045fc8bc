/*
 * Shows a picture on the board from a network address or a local file, decoding it only while the
 * picture is on the foreground. Both ways in create a loader and end in onLoadedPictureOk, which
 * decodes the file, settles the size if none is set yet and builds the bounding box. m_size and
 * m_angle describe what is wanted, while m_rotation tells what the decoded pixels already hold;
 * applyRotation brings the two together. Background and foreground calls drop and rebuild the
 * decoded image, so code that touches it has to check the pointer first.
 */
#include "boardpictureobject.h"

#include "boardboundingbox.h"
#include "boardlayer.h"
#include "boardpictureloader.h"
#include "boardrectangularboundingbox.h"
#include "boardview.h"
#include "klocale.h"
#include "pplatformutils.h"

#include <QPainter>

namespace KX {

namespace {

QImage loadFile(const QString &path) { return PPlatformUtils::loadImage(path, true, QSize()); }

QTransform rotationFor(int angle)
{
    QTransform t;
    if (angle != 0)
        t.rotate(angle);
    return t;
}

} // namespace

BoardPictureObject::BoardPictureObject(BoardLayer *layer) : BoardStandardObject(true, layer)
{
    // Qt stacks siblings of equal z in insertion order, so matching the highest z in the layer is
    // enough to put a new picture on top.
    qreal top = 0;
    if (layer) {
        for (QGraphicsItem *item : layer->childItems())
            if (item != this)
                top = qMax(top, item->zValue());
    }
    setZValue(top);
}

BoardPictureObject::~BoardPictureObject() = default;

void BoardPictureObject::requestLoad(const QString &url)
{
    // The same picture needs no new fetch; another address replaces the picture shown, which
    // stays until the new one is loaded.
    const bool same = m_loader && (url == m_url || url == m_loader->url());
    m_url = url;
    if (same)
        return;
    if (m_loader) {
        // Cutting the signals first keeps a late result of the replaced download from being taken
        // for the new picture.
        m_loader->disconnect(this);
        m_loader->deleteLater();
    }
    m_loader = new BoardPictureLoader(url, this);
    // A cached file is handled at once, without connecting signals or starting a download.
    if (m_loader->isCached()) {
        onLoadedPictureOk();
        return;
    }
    connect(m_loader, &BoardPictureLoader::loadedOk, this, &BoardPictureObject::onLoadedPictureOk);
    connect(m_loader, &BoardPictureLoader::loadedError, this, &BoardPictureObject::onLoadedPictureError);
    connect(m_loader, &BoardPictureLoader::loadedProgress, this, &BoardPictureObject::onLoadedPictureProgress);
    m_loader->startDownload();
}

void BoardPictureObject::insertFromUrl(const QString &url)
{
    requestLoad(url);
    if (!m_url.isEmpty())
        emit created();
}

void BoardPictureObject::loadFromUrl(const QString &url) { requestLoad(url); }

void BoardPictureObject::loadFromLocalFile(const QString &path)
{
    m_localPath = path;
    // An existing loader is kept, so a second call changes only the stored path. No created() is
    // emitted here; that waits for uploaded().
    if (m_loader)
        return;
    m_loader = new BoardPictureLoader(path, this);
    onLoadedPictureOk();
}

void BoardPictureObject::uploaded(const QString &url)
{
    // Set before created() is emitted, so that receivers reading url() already get the address.
    m_url = url;
    if (m_loader && m_loader->adoptUploadedUrl(url))
        emit created();
}

QSizeF BoardPictureObject::syncSize() const { return m_size.isEmpty() ? QSizeF(0, 0) : toScene(m_size); }

bool BoardPictureObject::loadImage()
{
    if (!m_loader)
        return false;
    // The path is recorded even when there is no image to fill, because onForeground decodes from
    // it later.
    m_image.path = m_url.isEmpty() ? m_localPath : m_loader->cachePath();
    if (!m_image.image)
        return false;
    *m_image.image = loadFile(m_image.path);
    m_rotation = QTransform(); // as the file holds it
    return !m_image.image->isNull();
}

bool BoardPictureObject::applyRotation()
{
    if (!m_image.image)
        return false;
    const QTransform wanted = rotationFor(m_angle);
    // A decoded image that already holds the angle is kept: rotating again from the file at
    // every paint would cost a decode per frame.
    if (m_rotation == wanted)
        return true;
    // Angles are absolute, so pixels that are already turned must be decoded afresh: turning a 90
    // degree image by a wanted 180 would give 270.
    if (!m_rotation.isIdentity() && !loadImage())
        return false;
    m_image.transform = wanted;
    if (!wanted.isIdentity())
        *m_image.image = m_image.image->transformed(wanted, Qt::SmoothTransformation);
    m_rotation = wanted;
    return true;
}

void BoardPictureObject::onLoadedPictureOk()
{
    // Read before fitToView fills m_size. A size set earlier through setGeometry makes this false,
    // so that geometry is kept and the picture does not grab focus or selection.
    const bool first = m_size.isEmpty();
    prepareGeometryChange();
    if (loadImage()) {
        if (first)
            fitToView();
        else
            applyRotation();
    }
    buildBoundingBox();
    if (first) {
        setFocus();
        setSelected(true);
        prepareToolBar();
        repositionToolBar();
    }
}

void BoardPictureObject::fitToView()
{
    const QSizeF image = m_image.image->size();
    BoardView *view = boardView();
    // Without a view there is nothing to fit into: the picture keeps its pixel size.
    const QRectF visible = view ? fromScene(QRectF(view->visibleSceneRect())) : QRectF(QPointF(0, 0), image);
    const qreal W = visible.width();
    const qreal H = visible.height();
    const qreal w = image.width();
    const qreal h = image.height();
    // A picture that is only too wide takes the visible width: 2000 x 400 in a visible area of
    // 1000 x 800 becomes 1000 x 200, as 1000 / 2000 * 400 = 200.
    const bool wide = w > W;
    const bool tall = h > H;
    if (!wide && !tall)
        m_size = QSizeF(w, h);
    else if ((wide && !tall) || (wide && tall && W < H))
        m_size = QSizeF(W, W / w * h);
    else
        m_size = QSizeF(H / h * w, H);
    if (view)
        setPos(visible.center() - QPointF(m_size.width() / 2, m_size.height() / 2));
    emit modified();
}

void BoardPictureObject::rotate()
{
    if (!m_image.image || !isSelected())
        return;
    const int old = m_angle;
    m_angle = (m_angle + 90) % 360;
    if (!applyRotation()) {
        m_angle = old;
        return;
    }
    // The centre is taken before the sides swap, so the picture turns in place: 200 x 100 at (100,
    // 100) has its centre at (200, 150) and becomes 100 x 200 at (150, 50).
    const QPointF centre = QRectF(pos(), m_size).center();
    prepareGeometryChange();
    m_size.transpose();
    setPos(centre - QPointF(m_size.width() / 2, m_size.height() / 2));
    if (BoardBoundingBox *box = boundingBox())
        box->followTarget();
    repositionToolBar();
    emit modified();
}

void BoardPictureObject::setGeometry(const QPointF &p, const QSizeF &size, int angle)
{
    setPos(p);
    prepareGeometryChange();
    // The size arrives in scene units, as syncSize gives it, and belongs to the picture as already
    // rotated, so the sides are not swapped here.
    m_size = fromScene(size);
    if (angle != m_angle) {
        m_angle = angle;
        if (m_image.image)
            applyRotation();
    }
    if (BoardBoundingBox *box = boundingBox())
        box->followTarget();
}

void BoardPictureObject::paint(QPainter *painter)
{
    if (!m_image.image)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Catches up with an angle that changed while no image was decoded; otherwise it returns
    // early.
    applyRotation();
    painter->drawImage(rect(), *m_image.image);
}

void BoardPictureObject::onBackground() { m_image.image.reset(); }

void BoardPictureObject::onForeground()
{
    if (m_image.image)
        return;
    // Created even without a path, since loadImage only fills an existing image and would
    // otherwise fail when the file arrives.
    m_image.image = std::make_unique<QImage>();
    m_rotation = QTransform();
    if (m_image.path.isEmpty())
        return;
    *m_image.image = loadFile(m_image.path);
    if (!m_image.image->isNull() && !m_image.transform.isIdentity()) {
        *m_image.image = m_image.image->transformed(m_image.transform, Qt::SmoothTransformation);
        m_rotation = m_image.transform;
    }
}

BoardBoundingBox *BoardPictureObject::createBoundingBox()
{
    auto *box = new BoardRectangularBoundingBox(4, this);
    if (isEditable()) {
        box->setFlag(ItemIsFocusable);
        // Qt accepts a focus proxy only within the same scene.
        if (box->scene() == scene())
            box->setFocusProxy(this);
        // Creating the box again must not add a second rotate button.
        if (toolActions().isEmpty())
            addToolAction({QStringLiteral("RotateButton"),
                           Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_ROTATE")), [this] { rotate(); }});
    }
    connect(box, &BoardBoundingBox::resized, this, &BoardPictureObject::onBoundingBoxResized);
    connect(box, &BoardBoundingBox::resizing, this, &BoardPictureObject::onBoundingBoxResizing);
    return box;
}

void BoardPictureObject::onBoundingBoxResizing()
{
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(boundingBox());
    if (!box)
        return;
    prepareGeometryChange();
    m_size = box->innerRect().size();
    repositionToolBar();
}

} // namespace KX

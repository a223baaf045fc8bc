#pragma once

#include "boardstandardobject.h"
#include "iboarduploadnotifier.h"

#include <QImage>
#include <QTransform>

#include <memory>

namespace KX {

class BoardPictureLoader;

// The file a picture shows and its decoded image, which exists only while the picture is in view.
struct BoardPictureImage
{
    QString path;
    QTransform transform; // the rotation to re-apply after a reload
    std::unique_ptr<QImage> image;
};

// A selectable, resizable and rotatable image from a local file or a network address.
class BoardPictureObject : public BoardStandardObject, public IBoardUploadNotifier
{
    Q_OBJECT
public:
    explicit BoardPictureObject(BoardLayer *layer);
    ~BoardPictureObject() override;

    void insertFromUrl(const QString &url);
    void loadFromUrl(const QString &url);
    void loadFromLocalFile(const QString &path);
    void setGeometry(const QPointF &pos, const QSizeF &size, int angle);
    void rotate();

    bool hasUrl() const { return !m_url.isEmpty(); }
    QString url() const { return m_url; }
    QString localPath() const { return m_localPath; }
    int angle() const { return m_angle; }
    QSizeF size() const { return m_size; }
    QSizeF syncSize() const;
    bool hasImage() const { return m_image.image != nullptr; }
    const QImage *image() const { return m_image.image.get(); }
    BoardPictureLoader *loader() const { return m_loader; }

    void uploaded(const QString &url) override;

    QRectF rect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter *painter) override;
    using BoardStandardObject::paint;
    void onBackground() override;
    void onForeground() override;
    BoardBoundingBox *createBoundingBox() override;

public slots:
    void onLoadedPictureOk();
    void onLoadedPictureError() {}
    void onLoadedPictureProgress(int) {}
    void onBoundingBoxResized() {}
    void onBoundingBoxResizing();

private:
    void requestLoad(const QString &url);
    bool loadImage();
    bool applyRotation();
    void fitToView();

    QString m_url;
    QString m_localPath;
    QSizeF m_size;
    int m_angle = 0;
    QTransform m_rotation; // the rotation the decoded image currently holds
    BoardPictureImage m_image;
    BoardPictureLoader *m_loader = nullptr;
};

} // namespace KX

#pragma once

#include <QColor>
#include <mutex>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <array>
#include <cstdint>
#include <vector>

class QOpenGLShader;
class QOpenGLShaderProgram;
class QOpenGLTexture;

namespace KX {

// The drawing surface of VideoDisplayOpenGLWidget: keeps a copy of the three planes and turns
// them into RGB in a fragment shader.
class VideoDisplayOpenGLWidgetImpl : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT
public:
    explicit VideoDisplayOpenGLWidgetImpl(QWidget *parent = nullptr);
    ~VideoDisplayOpenGLWidgetImpl() override;

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;
    // Copies the planes into buffers whose rows are padded to a multiple of 4 bytes. Any thread.
    void storeFrame(const uint8_t *const *planes, const int *strides, int width, int height);
    void clearFrame();

    QSize frameSize() const;
    // Row strides of the Y, U and V buffers; 0 without a frame.
    std::array<int, 3> frameStrides() const;
    // False when the shaders did not compile or link in the current context.
    bool isProgramReady() const { return m_programReady; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private slots:
    void cleanupGL();

private:
    void freePlanes();
    bool buildProgram();

    QColor m_backgroundColor{Qt::black};
    std::array<std::vector<uint8_t>, 3> m_planes;
    int m_width = 0;
    int m_height = 0;
    std::array<int, 3> m_strides{{0, 0, 0}};
    QOpenGLBuffer *m_vertexBuffer = nullptr;
    int m_texUniforms[3] = {-1, -1, -1};
    unsigned m_textureIds[3] = {0, 0, 0};
    QOpenGLTexture *m_textures[3] = {nullptr, nullptr, nullptr};
    QOpenGLShader *m_vertexShader = nullptr;
    QOpenGLShader *m_fragmentShader = nullptr;
    QOpenGLShaderProgram *m_program = nullptr;
    bool m_programReady = false;
    unsigned m_textureFormat = 0;
    // Guards the buffers, sizes and strides. A plain pthread mutex, which thread checkers see.
    mutable std::mutex m_mutex;
};

} // namespace KX

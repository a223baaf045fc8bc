/*
 * Keeps a copy of the newest I420 frame and draws it as three one-channel textures, which a shader
 * turns into RGB. storeFrame writes the planes and paintGL uploads them under the same mutex, so a
 * frame delivered by another thread is never drawn half written. Storing a frame requests no
 * repaint; the caller does that with update(). The GL objects are made in initializeGL and freed
 * in cleanupGL, which runs when the context is about to go or from the destructor.
 */
#include "videodisplayopenglwidgetimpl.h"
#include "sharedglcontext.h"

#include "wyxlog.h"

#include <QOpenGLContext>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

#include <libyuv/convert.h>

namespace KX {

namespace {

// Positions are already clip coordinates, so no matrix is applied and the quad fills the viewport.
const char kVertexShader[] =
    "attribute vec4 vertexIn;\n"
    "attribute vec2 textureIn;\n"
    "varying vec2 texCoord;\n"
    "void main(void)\n"
    "{\n"
    "    gl_Position = vertexIn;\n"
    "    texCoord = textureIn;\n"
    "}\n";

// BT.601 limited range (Y 16..235, U and V 16..240), as libyuv's I420ToARGB converts for the
// painter widget, so that a frame looks the same in both widgets.
const char kFragmentShader[] =
    "#define UVCoordScale 1.0\n"
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "#endif\n"
    "varying vec2 texCoord;\n"
    "uniform sampler2D tex0;\n"
    "uniform sampler2D tex1;\n"
    "uniform sampler2D tex2;\n"
    "const vec3 offset = vec3(-0.0627451017, -0.501960814, -0.501960814);\n"
    "const vec3 Rcoeff = vec3(1.164, 0.000, 1.596);\n"
    "const vec3 Gcoeff = vec3(1.164, -0.391, -0.813);\n"
    "const vec3 Bcoeff = vec3(1.164, 2.018, 0.000);\n"
    "void main(void)\n"
    "{\n"
    "    vec3 yuv;\n"
    "    yuv.x = texture2D(tex0, texCoord).r;\n"
    "    vec2 uvCoord = texCoord * UVCoordScale;\n"
    "    yuv.y = texture2D(tex1, uvCoord).r;\n"
    "    yuv.z = texture2D(tex2, uvCoord).r;\n"
    "    yuv += offset;\n"
    "    float r = dot(yuv, Rcoeff);\n"
    "    float g = dot(yuv, Gcoeff);\n"
    "    float b = dot(yuv, Bcoeff);\n"
    "    gl_FragColor = vec4(r, g, b, 1.0);\n"
    "}\n";

// Four positions, then four texture coordinates: the frame's first row at the top.
const GLfloat kVertices[16] = {
    -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -1.0f,
    0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f,
};

// The texture uploads keep GL's default unpack alignment of 4 and set no row length.
int alignedStride(int width)
{
    // Rounds up to a multiple of 4: 641 becomes 644, 640 stays 640.
    return (width + 3) & ~3;
}

} // namespace

// The comma expression runs ensure() before the base class is constructed; in the constructor's
// body it would come too late.
VideoDisplayOpenGLWidgetImpl::VideoDisplayOpenGLWidgetImpl(QWidget *parent)
    : QOpenGLWidget((SharedGLContext::ensure(), parent))
{
}

VideoDisplayOpenGLWidgetImpl::~VideoDisplayOpenGLWidgetImpl()
{
    // QOpenGLWidget's destructor destroys the context after this body has run; its
    // aboutToBeDestroyed must not call back into the half-destroyed object.
    if (QOpenGLContext *ctx = context())
        disconnect(ctx, &QOpenGLContext::aboutToBeDestroyed, this,
                   &VideoDisplayOpenGLWidgetImpl::cleanupGL);
    // If GL was never initialized there is no context, and this frees just the planes.
    cleanupGL();
}

void VideoDisplayOpenGLWidgetImpl::setBackgroundColor(const QColor &color)
{
    // Requests no repaint; paintGL reads the colour when it has no frame to draw.
    m_backgroundColor = color;
}

QColor VideoDisplayOpenGLWidgetImpl::backgroundColor() const { return m_backgroundColor; }

void VideoDisplayOpenGLWidgetImpl::storeFrame(const uint8_t *const *planes, const int *strides,
                                              int width, int height)
{
    // Chroma planes have half the size each way, rounded up so that an odd last column or row
    // keeps its colour: 641 × 481 gives 321 × 241, with strides of 644 and 324.
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    const std::array<int, 3> bufferStrides{
        {alignedStride(width), alignedStride(chromaWidth), alignedStride(chromaWidth)}};
    const std::array<int, 3> rows{{height, chromaHeight, chromaHeight}};

    std::lock_guard<std::mutex> locker(m_mutex);
    // Frames of an unchanged size overwrite the buffers without allocating. The strides follow
    // from the width, so they need no comparison. The swap frees each old plane before its new one
    // is allocated.
    if (width != m_width || height != m_height) {
        for (size_t i = 0; i < m_planes.size(); ++i) {
            std::vector<uint8_t>().swap(m_planes[i]);
            m_planes[i].resize(size_t(bufferStrides[i]) * size_t(rows[i]));
        }
        m_width = width;
        m_height = height;
        m_strides = bufferStrides;
    }
    // Copies row by row, so the source strides may differ from the buffers' own.
    libyuv::I420Copy(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2],
                     m_planes[0].data(), m_strides[0], m_planes[1].data(), m_strides[1],
                     m_planes[2].data(), m_strides[2], width, height);
}

void VideoDisplayOpenGLWidgetImpl::clearFrame()
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        freePlanes();
    }
    update();
}

QSize VideoDisplayOpenGLWidgetImpl::frameSize() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return QSize(m_width, m_height);
}

std::array<int, 3> VideoDisplayOpenGLWidgetImpl::frameStrides() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_strides;
}

// The caller must hold m_mutex. Empty planes mean "no frame" to paintGL, and the zeroed size makes
// the next storeFrame allocate again even if the frame size is the same as before.
void VideoDisplayOpenGLWidgetImpl::freePlanes()
{
    for (auto &plane : m_planes)
        std::vector<uint8_t>().swap(plane);
    m_width = m_height = 0;
    m_strides = {{0, 0, 0}};
}

// Needs the context current and leaves the program bound on success. On failure the objects made
// so far stay in their members until cleanupGL deletes them.
bool VideoDisplayOpenGLWidgetImpl::buildProgram()
{
    m_vertexShader = new QOpenGLShader(QOpenGLShader::Vertex, this);
    if (!m_vertexShader->compileSourceCode(kVertexShader)) {
        LOG_ERROR(QStringLiteral("video:vertex shader did not compile,log=%1")
                      .arg(m_vertexShader->log()));
        return false;
    }
    m_fragmentShader = new QOpenGLShader(QOpenGLShader::Fragment, this);
    if (!m_fragmentShader->compileSourceCode(kFragmentShader)) {
        LOG_ERROR(QStringLiteral("video:fragment shader did not compile,log=%1")
                      .arg(m_fragmentShader->log()));
        return false;
    }
    m_program = new QOpenGLShaderProgram(this);
    m_program->addShader(m_vertexShader);
    m_program->addShader(m_fragmentShader);
    // Locations count only if bound before link(); the attribute calls elsewhere rely on 0 and 1.
    m_program->bindAttributeLocation("vertexIn", 0);
    m_program->bindAttributeLocation("textureIn", 1);
    if (!m_program->link()) {
        LOG_ERROR(QStringLiteral("video:shader program did not link,log=%1").arg(m_program->log()));
        return false;
    }
    if (!m_program->bind()) {
        LOG_ERROR(QStringLiteral("video:shader program did not bind"));
        return false;
    }
    return true;
}

void VideoDisplayOpenGLWidgetImpl::initializeGL()
{
    initializeOpenGLFunctions();

    m_vertexBuffer = new QOpenGLBuffer(QOpenGLBuffer::VertexBuffer);
    m_vertexBuffer->create();
    m_vertexBuffer->bind();
    m_vertexBuffer->allocate(kVertices, sizeof(kVertices));

    m_programReady = buildProgram();
    if (m_programReady) {
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // With a buffer bound, the last argument is a byte offset into it, not an address:
        // positions start at 0, texture coordinates after eight floats, at byte 32.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat),
                              reinterpret_cast<const void *>(8 * sizeof(GLfloat)));
        m_texUniforms[0] = m_program->uniformLocation("tex0");
        m_texUniforms[1] = m_program->uniformLocation("tex1");
        m_texUniforms[2] = m_program->uniformLocation("tex2");
    }

    for (int i = 0; i < 3; ++i) {
        m_textures[i] = new QOpenGLTexture(QOpenGLTexture::Target2D);
        // Makes only the texture name; paintGL gives it storage once the frame size is known.
        m_textures[i]->create();
        m_textureIds[i] = m_textures[i]->textureId();
    }

    // One-channel textures: GL_RED where the context has it, else the older GL_LUMINANCE,
    // whose red channel the shader reads just the same.
    QOpenGLContext *ctx = context();
    // Red textures are core from version 3.0 on, in OpenGL and OpenGL ES alike; an older context
    // needs the extension. An ES 2.0 context without it gets GL_LUMINANCE.
    const bool hasRed = ctx->isOpenGLES()
                            ? ctx->format().majorVersion() >= 3
                                  || ctx->hasExtension("GL_EXT_texture_rg")
                            : ctx->format().majorVersion() >= 3
                                  || ctx->hasExtension("GL_ARB_texture_rg");
    m_textureFormat = hasRed ? GL_RED : GL_LUMINANCE;

    glClearColor(float(m_backgroundColor.redF()), float(m_backgroundColor.greenF()),
                 float(m_backgroundColor.blueF()), float(m_backgroundColor.alphaF()));

    // Frees the GL objects while their context still exists; the unique connection prevents a
    // second call for the same context.
    connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this,
            &VideoDisplayOpenGLWidgetImpl::cleanupGL, Qt::UniqueConnection);
    LOG_INFO(QStringLiteral("video:gl ready,program=%1,version=%2.%3,es=%4")
                 .arg(m_programReady)
                 .arg(ctx->format().majorVersion())
                 .arg(ctx->format().minorVersion())
                 .arg(ctx->isOpenGLES()));
}

void VideoDisplayOpenGLWidgetImpl::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h == 0 ? 1 : h);
}

void VideoDisplayOpenGLWidgetImpl::paintGL()
{
    // Held until the end because the uploads read the planes; a storeFrame on another thread waits
    // meanwhile.
    std::lock_guard<std::mutex> locker(m_mutex);
    const bool hasFrame = !m_planes[0].empty() && !m_planes[1].empty() && !m_planes[2].empty();
    if (!hasFrame || !m_programReady) {
        glClearColor(float(m_backgroundColor.redF()), float(m_backgroundColor.greenF()),
                     float(m_backgroundColor.blueF()), float(m_backgroundColor.alphaF()));
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }

    glClear(GL_COLOR_BUFFER_BIT);
    m_program->bind();
    m_vertexBuffer->bind();
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat),
                          reinterpret_cast<const void *>(8 * sizeof(GLfloat)));

    // Must round as storeFrame does, or the upload would not match the plane buffers.
    const int chromaWidth = (m_width + 1) / 2;
    const int chromaHeight = (m_height + 1) / 2;
    const int widths[3] = {m_width, chromaWidth, chromaWidth};
    const int heights[3] = {m_height, chromaHeight, chromaHeight};
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, m_textureIds[i]);
        // Gives the texture new storage at each paint, so a changed frame size needs no extra
        // step. GL steps through rows in multiples of 4 bytes, which is the stored stride: 324 for
        // a 321-pixel row.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(m_textureFormat), widths[i], heights[i], 0,
                     m_textureFormat, GL_UNSIGNED_BYTE, m_planes[i].data());
        // The default minifying filter expects mipmaps; without them the texture would be
        // incomplete and not sample the frame.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Keeps linear filtering at the border from blending in the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glUniform1i(m_texUniforms[i], i);
    }
    // The fan makes two triangles, from vertices 0, 1, 2 and 0, 2, 3.
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glActiveTexture(GL_TEXTURE0);
}

// Can run repeatedly: pointers are cleared after deletion, and a later initializeGL builds
// everything anew.
void VideoDisplayOpenGLWidgetImpl::cleanupGL()
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        freePlanes();
    }
    m_programReady = false;
    if (!context())
        return;
    // GL objects can be released only with their context current.
    makeCurrent();
    if (m_vertexBuffer) {
        if (m_vertexBuffer->isCreated())
            m_vertexBuffer->destroy();
        delete m_vertexBuffer;
        m_vertexBuffer = nullptr;
    }
    for (int i = 0; i < 3; ++i) {
        if (m_textures[i]) {
            m_textures[i]->destroy();
            delete m_textures[i];
            m_textures[i] = nullptr;
        }
        m_textureIds[i] = 0;
    }
    if (m_program) {
        // The shaders are children of this widget, not of the program, so they are detached here
        // and deleted separately below.
        m_program->removeAllShaders();
        delete m_program;
        m_program = nullptr;
    }
    delete m_vertexShader;
    m_vertexShader = nullptr;
    delete m_fragmentShader;
    m_fragmentShader = nullptr;
    doneCurrent();
}

} // namespace KX

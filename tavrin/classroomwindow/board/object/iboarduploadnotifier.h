#pragma once

#include <QString>

namespace KX {

// An object whose file the board view's caller uploads; told the file's URL when it is done.
class IBoardUploadNotifier
{
public:
    virtual ~IBoardUploadNotifier() = default;
    int uploadId() const { return m_uploadId; }
    void setUploadId(int id) { m_uploadId = id; }
    virtual void uploaded(const QString &url) = 0;

private:
    int m_uploadId = -1;
};

} // namespace KX

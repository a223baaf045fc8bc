#pragma once

#include <QtGlobal>

// Everything in the library is hidden unless marked: only the reader is its public face.
#if defined(KXPDF_LIBRARY)
#define KXPDF_EXPORT Q_DECL_EXPORT
#else
#define KXPDF_EXPORT Q_DECL_IMPORT
#endif

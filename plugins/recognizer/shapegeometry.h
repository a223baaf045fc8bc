#pragma once

#include "irecognizer.h"
#include "shapethresholds.h"

namespace KXRecognizer {

// Classifies a sampled stroke by plain geometry. Returns false (output untouched) when no
// shape fits within the thresholds.
bool classifyStroke(const KX::Plugin::RecognizerInput &input, const ShapeThresholds &limits,
                    KX::Plugin::RecognizerOutput *output);

} // namespace KXRecognizer

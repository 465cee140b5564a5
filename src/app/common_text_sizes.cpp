/*
 * Tests the width thresholds from widest to narrowest, so their order matters: 800 fails 1024,
 * passes 768 and gives size 20 with icons of 26.
 */
#include "app/common_text_sizes.h"

namespace zorv {

CommonTextSizes commonTextSizes(double windowWidth) {
  if (windowWidth >= 1024)
    return {.size = 22, .iconSize = 28, .spacing = 12};
  if (windowWidth >= 768)
    return {.size = 20, .iconSize = 26, .spacing = 10};
  if (windowWidth >= 480)
    return {.size = 18, .iconSize = 24, .spacing = 10};
  if (windowWidth >= 400)
    return {.size = 16, .iconSize = 22, .spacing = 8};
  return {.size = 15, .iconSize = 21, .spacing = 4};
}

}  // namespace zorv

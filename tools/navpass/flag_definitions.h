// The flag words of a navigation block, the pixel flags and the tilt states
// as navpass writes them: the library's vocabulary (scannav/vocabulary.h)
// with the bit field and the CF attributes made from it. The netCDF writer
// builds navigation_quality, pixel_quality and flag_tilt's attributes from
// these; the tests decode them with it.
#ifndef NAVPASS_FLAG_DEFINITIONS_H
#define NAVPASS_FLAG_DEFINITIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "scannav/vocabulary.h"

namespace navpass {

using scannav::vocabulary::FlagWord;
using scannav::vocabulary::kFlagWords;
using scannav::vocabulary::kPixelFlags;
using scannav::vocabulary::kTiltStates;

// The navigation_quality bits of a block: bit k set when flag word k is not 0.
uint8_t quality_bits(const navblk& b);

// flag_meanings of navigation_quality: the meaning words of kFlagWords,
// blank separated.
std::string flag_meanings();

// flag_masks and flag_meanings of pixel_quality from kPixelFlags.
std::vector<uint8_t> pixel_flag_masks();
std::string pixel_flag_meanings();

// flag_values and flag_meanings of flag_tilt from kTiltStates.
std::vector<int> tilt_state_values();
std::string tilt_state_meanings();

}  // namespace navpass

#endif  // NAVPASS_FLAG_DEFINITIONS_H

// The arrangements the window's layout offers besides the one it is built
// in, for a screen too narrow or too low for it: the options row on two
// rows, and the title block giving way step by step. The fit
// (window_fit.h) chooses among them; only this file re-packs the layout's
// widgets for it. UI thread only.
#pragma once

#include "tk/interp.h"
#include "window/ui_scale.h"
#include "window/window_fit_rules.h"

#include <array>

namespace brelquin {

// The title block's padding above and below, as built.
inline constexpr long TITLE_PAD_ABOVE = 10;
inline constexpr long TITLE_PAD_BELOW = 4;

// The options row on one row, as built, or with Save to and Force English
// Audio on a second row under Mode (`two_rows`). Only on a change.
void arrange_options_rows(const tk::Interp& tk, bool two_rows);

// The title block after `steps` of TITLE_STEPS: 0 as built, 1 without its
// padding, 2 without the credit line too, 3 gone. Any step from any other.
void arrange_title_block(const tk::Interp& tk, const UiScale& scale, int steps);
// The pixels each of those steps saves, as the widgets ask now.
std::array<long, TITLE_STEPS> title_step_savings(const tk::Interp& tk, const UiScale& scale);

}  // namespace brelquin

// The section lane's fixed sizes, shared by its geometry, painting and editing.
#pragma once

namespace mup::ui::detail::lane
{

inline constexpr float kMargin = 2.0f;      // on every side of the lane
inline constexpr float kHeaderBand = 22.0f; // above each row: bar numbers, the stepper, tags
inline constexpr float kRowHeight = 120.0f;
inline constexpr float kRowPitch = 142.0f; // header band and row
inline constexpr float kFirstRowTop = kMargin + kHeaderBand;
inline constexpr int kMinBarWidth = 104;
inline constexpr int kMaxBarsPerRow = 8;

/** Chord blocks and slots keep this far from a row's ends and the section's end. */
inline constexpr float kEndInset = 10.0f;
inline constexpr float kChordInsetX = 3.0f;
inline constexpr float kChordInsetY = 10.0f;
inline constexpr float kSlotInsetX = 4.0f;
inline constexpr float kSlotInsetY = 10.0f;
/** Slots catch the pointer this much beyond their rectangles. */
inline constexpr float kSlotCatchX = 4.0f;
inline constexpr float kSlotCatchY = 10.0f;

/** A press becomes a move once the mouse has gone this far. */
inline constexpr int kMoveThreshold = 5;

inline constexpr float kStepperButton = 18.0f;
inline constexpr float kStepperBox = 64.0f;
inline constexpr float kStepperTop = 4.0f;
inline constexpr float kStepperRightGap = 6.0f;

inline constexpr float kGhostTilt = -0.035f; // radians, about two degrees
inline constexpr double kSmallestGrid = 1.0 / 24.0;

} // namespace mup::ui::detail::lane

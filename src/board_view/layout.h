// SPDX-License-Identifier: GPL-3.0-or-later
// Where every control of the game screen goes, for every board theme. Plain
// arithmetic on the sizes of the board picture and of the controls, no Qt:
// the main window applies the result to its widgets and then draws.
//
// Flat boards sit in the middle of the window with the command buttons in
// the left margin; perspective boards sit on the left with the names, clocks
// and move list on the right and the commands left to the menu.
#pragma once

#include <array>
#include <string>

namespace quarnel::board_view {

// A control's place in window coordinates.
struct ControlBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool visible = false;

  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  friend bool operator==(const ControlBox&, const ControlBox&) = default;
};

// The strip of remaining pieces, window coordinates; y1 = y0 + 70. The hand
// that shows whose turn it is stands at y0 for the local player and 35
// pixels lower for the opponent.
struct StripRect {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
  friend bool operator==(const StripRect&, const StripRect&) = default;
};

inline constexpr int kStripHeight = 70;
inline constexpr int kHandStepDown = 35;
inline constexpr int kChatListHeight = 69;
inline constexpr int kChatListShrink = 90;  // what the move list gives up for the chat in network games

// The sizes the layout starts from: the client area, the board picture of
// the theme and the design sizes of the controls placed around it.
struct LayoutInput {
  int theme = 0;
  int clientWidth = 900;
  int clientHeight = 600;
  int boardWidth = 344;
  int boardHeight = 344;
  int figureLeftWidth = 0;  // RxGIFAn1
  int figureLeftHeight = 0;
  int figureRightWidth = 0;  // RxGIFAn2
  int figureRightHeight = 0;
  int figure3Width = 0;  // RxGIFAn3, never shown on the game screen but it reserves room
  int buttonWidth = 0;   // CButton1 .. CButton6, all the same size
  int buttonHeight = 0;
  int handWidth = 0;  // RxGIFAnHand
  int handHeight = 0;
  int progressBarHeight = 0;
  int chatInputHeight = 0;  // Edit1
  bool networkGame = false;
  bool showTime = true;
};

// Font of a caption or list, by its family as the game names it ("Comic Sans
// MS", "Courier", "MS Sans Serif") and its point size.
struct FontChoice {
  std::string family;
  int pointSize = 0;
  friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

// Everything the layout decides.
struct GameScreenLayout {
  bool is3D = false;
  bool titleVisible = false;            // ImCapt
  ControlBox board;                     // Image1
  ControlBox figureLeft;                // RxGIFAn1
  ControlBox figureRight;               // RxGIFAn2
  std::array<ControlBox, 6> buttons{};  // CButton1 .. CButton6
  ControlBox nameLabel;                 // NuvLabelName
  int nameFontSize = 14;
  ControlBox panel;  // Panel1; NuvLabelScore fills it
  int scoreFontSize = 14;
  ControlBox timeLabel;  // NuvLabelTime; visible only outside network games with the time shown
  int timeFontSize = 18;
  ControlBox progressBar;  // ProgressBar1: place only, shown by the game while the computer thinks
  ControlBox frame;        // ImageFr
  ControlBox moveList;     // Memo1
  FontChoice moveListFont;
  ControlBox chatList;   // Memo2, network games only
  ControlBox chatInput;  // Edit1, network games only
  FontChoice chatFont;
  StripRect strip;
  ControlBox hand;        // RxGIFAnHand at the local player's row
  ControlBox stripImage;  // ImageStat
};

// The move list's place inside the frame picture: the frame's inner window
// is 35/211 in from the left, 11/96 down, 142/211 wide and 74/96 high.
ControlBox MoveListInFrame(const ControlBox& frame);

// The whole arrangement for input.theme.
GameScreenLayout ComputeGameScreenLayout(const LayoutInput& input);

}  // namespace quarnel::board_view

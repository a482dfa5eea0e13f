// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/layout.h"

#include "board_view/geometry.h"

namespace quarnel::board_view {

namespace {

constexpr int kBoardTop = 80;
constexpr int kMedievalBoardTop = 45;  // theme 20's tall picture starts higher
constexpr int kMedievalTheme = 20;
constexpr int kWolfPawTheme = 16;
constexpr int kStripBelowView = 1000;  // theme 20 leaves no room for the strip

// Themes 16 and 20 leave a narrow column beside the board: smaller names,
// a wider frame and a smaller move-list font.
bool IsNarrowColumnTheme(int theme) { return theme == kWolfPawTheme || theme == kMedievalTheme; }

// The strip sits halfway down the space under the board, 35 pixels above
// that middle so that its 70-pixel height is centred there.
int StripTop(const LayoutInput& in, int boardTop) {
  // With a 600-pixel client height and a 344-pixel board at 80, 176 pixels remain below: 88 - 35 =
  // 53, so the strip starts at 477 and leaves 53 pixels under it. With less than 70 pixels of
  // space the offset turns negative and the strip overlaps the board.
  return Rnd((in.clientHeight - boardTop - in.boardHeight) / 2.0 - 35) + boardTop + in.boardHeight;
}

// Splits the finished move list, so it has to run after Layout2D or Layout3D. Of the 90 pixels
// taken, the chat list uses 69 and 21 remain for the input line; a taller input reaches below the
// old bottom edge. Outside network games both chat boxes stay empty and hidden.
void PlaceChat(GameScreenLayout& out, const LayoutInput& in) {
  if (!in.networkGame) return;
  out.moveList.height -= kChatListShrink;
  out.chatList = {out.moveList.left, out.moveList.Bottom(), out.moveList.width, kChatListHeight, true};
  out.chatInput = {out.moveList.left, out.chatList.Bottom(), out.moveList.width, in.chatInputHeight, true};
  out.chatFont = {"Comic Sans MS", 7};
}

void Layout2D(GameScreenLayout& out, const LayoutInput& in) {
  const int W = in.clientWidth;
  // A 900-pixel window with a 344-pixel board gives L = 278 and R = 622, so both margins are
  // equally wide.
  const int L = Rnd((W - in.boardWidth) / 2.0);
  const int T = kBoardTop;
  const int R = L + in.boardWidth;

  out.titleVisible = true;
  out.board = {L, T, in.boardWidth, in.boardHeight, true};
  out.figureLeft = {10, T + 10, in.figureLeftWidth, in.figureLeftHeight, true};
  out.figureRight = {L - in.figureRightWidth - 10, T + 10, in.figureRightWidth, in.figureRightHeight, true};

  // The six buttons form a column centred in the left margin.
  const int buttonLeft = Rnd(L / 2.0 - in.buttonWidth / 2.0);
  for (std::size_t i = 0; i < out.buttons.size(); ++i)
    out.buttons[i] = {buttonLeft, out.figureLeft.top + 160 + 55 * static_cast<int>(i), in.buttonWidth, in.buttonHeight,
                      true};

  // Each box in this column takes its top from the one before, so moving one shifts those below
  // it: the tops are 90, 125, 160 and 200.
  out.nameLabel = {R + 2, T + 10, W - R - 4, 30, true};
  out.panel = {R + 2, out.nameLabel.top + 35, W - R - 4, 30, true};
  out.timeLabel = {R + 2, out.panel.top + 35, W - R - 4, 40, !in.networkGame && in.showTime};
  out.progressBar = {R + 10, out.timeLabel.top + 40, W - R - 20, in.progressBarHeight, false};

  // The frame spans the button column from the first top to the last bottom, so the buttons must
  // be placed first.
  const int frameLeft = R + 15;
  const int frameTop = out.buttons[0].top;
  out.frame = {frameLeft, frameTop, W - frameLeft - 15, out.buttons[5].Bottom() - frameTop, true};
  out.moveList = MoveListInFrame(out.frame);
  out.moveListFont = {"Courier", 10};

  const int y0 = StripTop(in, T);
  out.strip = {L, y0, R, y0 + kStripHeight};
  out.hand = {out.strip.x0 - in.handWidth - 15, y0, in.handWidth, in.handHeight, true};
  out.stripImage = {out.strip.x0, y0, out.strip.Width(), out.strip.Height(), true};
}

void Layout3D(GameScreenLayout& out, const LayoutInput& in) {
  const int W = in.clientWidth;
  const int H = in.clientHeight;
  const bool medieval = in.theme == kMedievalTheme;
  const bool narrow = IsNarrowColumnTheme(in.theme);
  const int L = 10;
  const int T = medieval ? kMedievalBoardTop : kBoardTop;
  const int R = L + in.boardWidth;

  out.titleVisible = !medieval;
  out.board = {L, T, in.boardWidth, in.boardHeight, true};
  out.figureLeft = {R + 10, T, in.figureLeftWidth, in.figureLeftHeight, true};
  out.figureRight = {W - in.figureRightWidth - 10, T, in.figureRightWidth, in.figureRightHeight, true};
  // The commands stay in the menu: there is no room for the buttons.
  for (ControlBox& b : out.buttons) b = {0, 0, in.buttonWidth, in.buttonHeight, false};

  // The column hangs from the right figure, so a taller figure pushes down everything to the frame
  // and shortens the frame.
  out.nameLabel = {R + 2, out.figureRight.Bottom() + 2, W - R - 4, 30, true};
  out.nameFontSize = narrow ? 12 : 14;
  out.panel = {R + 2, out.nameLabel.top + 32, W - R - 4, 30, true};
  out.progressBar = {R + 10, out.panel.top + 40, W - R - 20, in.progressBarHeight, false};
  out.timeLabel = {R + 2, out.panel.Bottom() + 2, W - R - 4, 40, false};
  // Outside network games the bar moves below the clock, from 40 to 72 pixels under the panel's
  // top, even when the clock is hidden. This must happen before frameTop is read from it.
  if (!in.networkGame) {
    out.timeLabel.visible = in.showTime;
    out.progressBar.top = out.timeLabel.top + 40;
  }

  const int frameTop = out.progressBar.top + 25;
  // In a 900-pixel window theme 16's 695-pixel board leaves 195 pixels, too few for the 230-pixel
  // frame, so the frame fills the column less 10 pixels on each side.
  if (narrow) {
    out.frame = {R + 10, frameTop, W - (R + 10) - 10, H - frameTop - 15, true};
    out.moveListFont = {"MS Sans Serif", 8};
  } else {
    out.frame = {Rnd((W - R) / 2.0) + R - 115, frameTop, 230, H - frameTop - 15, true};
    out.moveListFont = {"Courier", 10};
  }
  out.moveList = MoveListInFrame(out.frame);

  // Theme 20's 553-pixel picture at 45 ends at 598. The strip and hand keep their visible flag and
  // are simply placed far down.
  const int y0 = medieval ? kStripBelowView : StripTop(in, T);
  // The strip's left edge depends on figure3Width, not handWidth, although the hand stands in that
  // gap.
  out.strip = {L + in.figure3Width + 10, y0, R, y0 + kStripHeight};
  out.hand = {L, y0, in.handWidth, in.handHeight, true};
  out.stripImage = {out.strip.x0, y0, out.strip.Width(), out.strip.Height(), true};
}

}  // namespace

// The double constants keep the division from truncating before Rnd. A frame 230 wide gives an
// inset of 38 and a list width of 155.
ControlBox MoveListInFrame(const ControlBox& frame) {
  return {frame.left + Rnd(frame.width * 35.0 / 211.0), frame.top + Rnd(frame.height * 11.0 / 96.0),
          Rnd(frame.width * 142.0 / 211.0), Rnd(frame.height * 74.0 / 96.0), true};
}

GameScreenLayout ComputeGameScreenLayout(const LayoutInput& in) {
  GameScreenLayout out;
  // Uses the lookup that falls back to theme 0, so an unknown theme gets the flat arrangement.
  out.is3D = BoardThemeAt(in.theme).Is3D();
  out.chatFont = {"Comic Sans MS", 7};
  if (out.is3D)
    Layout3D(out, in);
  else
    Layout2D(out, in);
  PlaceChat(out, in);
  return out;
}

}  // namespace quarnel::board_view

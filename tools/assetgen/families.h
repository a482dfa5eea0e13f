// SPDX-License-Identifier: GPL-3.0-or-later
// The asset families besides the boards; each draws (or synthesises) the
// entries of its family that the sink's pack wants.
#pragma once

#include <QString>

namespace quarnel::assetgen {

class AssetSink;

void MakePieces(AssetSink& sink);      // the four piece sets, large and small
void MakeFigures(AssetSink& sink);     // the leader figures GPop*
void MakeMenuScene(AssetSink& sink);   // backgrounds and the room's animated objects, link icons
void MakeDialogArt(AssetSink& sink);   // animations and pictures of the dialogs, logo, cursors, frames
void MakeTitles(AssetSink& sink);      // title pictures per language and variant
void MakeSounds(AssetSink& sink);      // the program's synthesised sounds and the rain
void MakeHelpArt(AssetSink& sink);     // the diagrams of the help pages
void MakeAccountArt(AssetSink& sink);  // silhouettes, field pictures and stars of the account windows
// The country flags of the club's lists, from the flag pictures in `folder`
// (grey where a picture is missing).
void MakeFlags(AssetSink& sink, const QString& folder);
// The voice clips, spoken by espeak-ng; false with `error` when it fails.
bool MakeSpeech(AssetSink& sink, const QString& espeak, QString& error);

}  // namespace quarnel::assetgen

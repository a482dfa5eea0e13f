// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-assetgen: draws, synthesises and records every picture, sound and
// voice clip the program uses, for one pack at a time, as listed in the
// asset manifest. Run by the build; see README.md.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

#include "boards.h"
#include "families.h"
#include "sink.h"

// Reads the command line, loads the manifest and passes one AssetSink through the Make functions
// in turn, so that they all add to the same pack. MakeSpeech is the one maker whose result is
// checked here, and its failure ends the run before Finish is called. The exit status is 2 for
// missing options or a manifest that can't be read, 1 when speech fails or Finish reports
// problems, and 0 otherwise.
int main(int argc, char** argv) {
  // Qt needs the application object before fonts are used, and some of the pictures draw text.
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Makes the assets of one pack listed in the manifest.");
  parser.addHelpOption();
  const QCommandLineOption manifestOption("manifest", "The asset manifest.", "file");
  const QCommandLineOption packOption("pack", "builtin, boards, speech, icons or help.", "pack");
  const QCommandLineOption outOption("out", "Output folder; the pack goes to <out>/<pack> with <out>/<pack>.qrc.",
                                     "dir");
  const QCommandLineOption espeakOption("espeak", "The espeak-ng program.", "path", "espeak-ng");
  const QCommandLineOption flagsOption("flags", "The folder of 16 x 11 country flag pictures <iso>.png.", "dir",
                                       "/usr/share/flags/countries/16x11");
  parser.addOptions({manifestOption, packOption, outOption, espeakOption, flagsOption});
  // For --help or an unknown option this call ends the program itself, so the code below sees only
  // known options.
  parser.process(app);
  QTextStream err(stderr);
  // The other two options have default values, so they may be left out.
  if (!parser.isSet(manifestOption) || !parser.isSet(packOption) || !parser.isSet(outOption)) {
    err << "quarnel-assetgen: --manifest, --pack and --out are required\n";
    return 2;
  }
  QString error;
  const auto manifest = quarnel::assetgen::ReadManifest(parser.value(manifestOption), error);
  if (!manifest) {
    err << "quarnel-assetgen: " << error << "\n";
    return 2;
  }
  quarnel::assetgen::AssetSink sink(*manifest, parser.value(packOption), parser.value(outOption));
  quarnel::assetgen::MakeBoards(sink);
  quarnel::assetgen::MakePieces(sink);
  quarnel::assetgen::MakeFigures(sink);
  quarnel::assetgen::MakeMenuScene(sink);
  quarnel::assetgen::MakeDialogArt(sink);
  quarnel::assetgen::MakeTitles(sink);
  quarnel::assetgen::MakeSounds(sink);
  quarnel::assetgen::MakeHelpArt(sink);
  quarnel::assetgen::MakeFlags(sink, parser.value(flagsOption));
  quarnel::assetgen::MakeAccountArt(sink);
  if (!quarnel::assetgen::MakeSpeech(sink, parser.value(espeakOption), error)) {
    err << "quarnel-assetgen: " << error << "\n";
    return 1;
  }
  const QStringList problems = sink.Finish();
  for (const QString& problem : problems) err << "quarnel-assetgen: " << problem << "\n";
  // One reported problem is enough for a failing status.
  return problems.isEmpty() ? 0 : 1;
}

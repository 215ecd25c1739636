#pragma once

#include <QString>

namespace tolvan {

// The per-user desktop entry that makes the program at programPath the handler of tolvan:
// links ("<program> -- <link>"). Empty when the path cannot be written into one (it holds
// a control character).
QString urlSchemeDesktopEntry(const QString& programPath);

// programPath quoted as one argument of a desktop entry's Exec key.
QString quoteExecArgument(const QString& argument);

// Writes tolvan.desktop into applicationsFolder for the program at programPath and, when
// xdg-mime is installed, makes it the default handler of x-scheme-handler/tolvan. Rewritten
// at every start, so it names the program that started last. False (after logging) when
// the entry could not be written.
bool registerUrlScheme(const QString& applicationsFolder, const QString& programPath);

}  // namespace tolvan

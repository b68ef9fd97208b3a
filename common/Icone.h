// The main window's small pictures (its picture list IMin), by their place in the list, for the
// windows that list folders and documents: the explorer's tree and lists, the result tree.
#pragma once

#include <QIcon>

namespace Icone
{

// 9 the archive, 10 a closed folder, 11 an open folder, 12 a subfolder; any other place a
// document of the kind LEAD::IndiceIcona gives (1 to 20, a linked copy 21 to 40). A document is
// drawn as its kind: the desktop icon theme's icon for the kind's MIME type (or its family's)
// where the theme has one, else a picture of our own, so that a desktop without an icon theme
// still tells a PDF from a text from a picture; a linked copy is its kind's picture with a link
// mark in its lower left corner. Each picture is made once: a list of many thousands of rows
// shares it.
const QIcon &Piccola(int posizione);

} // namespace Icone

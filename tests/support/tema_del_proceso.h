#pragma once

// The application's look as a test found it, put back when the test ends: applying a theme
// sets the font, palette and style sheet that every later test of the same program would see.

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>

namespace tolvan::test {

struct TemaDelProceso {
    QFont fuente = qApp->font();
    QPalette paleta = qApp->palette();
    QString hoja = qApp->styleSheet();
    ~TemaDelProceso() {
        qApp->setStyleSheet(hoja);
        qApp->setPalette(paleta);
        qApp->setFont(fuente);
    }
};

}  // namespace tolvan::test

#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

enum class EstiloDeTexto;

// The frame of every sign-in page: the theme's page background, and a column at most 420
// logical pixels wide, centred and scrollable, that the page fills from top to bottom.
class PaginaDeIngreso : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnchoMaximo = 420;

    explicit PaginaDeIngreso(QWidget* parent = nullptr);

    QVBoxLayout* columna() const { return columna_; }
    QWidget* contenedor() const { return contenedor_; }

    // Labels of the sign-in pages, centred and wrapped.
    static QLabel* titulo(const QString& text, EstiloDeTexto estilo, QWidget* parent);
    static QLabel* parrafo(const QString& text, QWidget* parent, const char* estilo = "secundario");
    // A push button with its key, label and role ("relleno", "contorno", "texto"), at
    // least 44 high.
    static QPushButton* boton(const QString& key, const QString& label, const char* estilo, QWidget* parent);

private:
    QWidget* contenedor_;
    QVBoxLayout* columna_;
};

// False once the page was taken off its navigator's stack (it may not be deleted yet);
// true for a page outside any navigator.
bool sigueEnSuPila(const QWidget* page);

}  // namespace tolvan

#pragma once

// The emoji picker every screen shares: a category bar on top (recent ones first), a grid of
// eight columns drawn with the colour emoji font, and below it the search and backspace
// buttons. Opens on the recent emoji, which whoever builds it hands in (it keeps no
// preferences: it lives in an on-demand part); a right click or a long press on an emoji that
// takes a skin tone offers its five tones. Choosing an emoji puts it first among its recent
// ones and emits `emojiElegido`; the backspace button emits `borrarPedido`.

#include "core/ui/emoji/catalogo_de_emojis.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QStringListModel;
class QToolButton;

namespace tolvan {

class SelectorDeEmojis : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAlto = 320;
    static constexpr int kColumnas = 8;
    static constexpr int kTamanoDeEmoji = 28;
    static constexpr int kPulsacionLargaMs = 500;

    explicit SelectorDeEmojis(QWidget* parent = nullptr, QStringList recientes = {});

    const QStringList& recientes() const { return recientes_; }
    // Replaces the recent emoji (shown at once when that category is open).
    void setRecientes(QStringList recientes);

    CategoriaDeEmoji categoria() const { return categoria_; }
    void setCategoria(CategoriaDeEmoji categoria);
    // Shows the emoji whose name holds the query; a blank query goes back to the category.
    void buscar(const QString& consulta);
    // Text typed on the picker outside its search field: the search opens, takes the
    // keyboard and gets the text at its end.
    void teclear(const QString& texto);
    // The emoji in the grid now.
    QStringList visibles() const;
    // What a tap on the emoji does.
    void elegir(const QString& emoji);
    // Opens the menu of skin tones of the emoji at that point of the grid (nothing for an
    // emoji without tones); answers the menu.
    QWidget* abrirTonos(const QPoint& enLaGrilla);
    QListView* grilla() const { return grilla_; }

Q_SIGNALS:
    void emojiElegido(const QString& emoji);
    void borrarPedido();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void mostrar(const QStringList& emojis, bool enRecientes);
    void alternarBusqueda();

    QStringList recientes_;
    CategoriaDeEmoji categoria_ = CategoriaDeEmoji::recientes;
    QList<QToolButton*> categorias_;
    QWidget* barraDeCategorias_ = nullptr;
    QLineEdit* busqueda_ = nullptr;
    QStackedWidget* cuerpo_ = nullptr;
    QListView* grilla_ = nullptr;
    QStringListModel* modelo_ = nullptr;
    QLabel* sinRecientes_ = nullptr;
    QTimer pulsacionLarga_;
    QPoint puntoPresionado_;
    bool tonosAbiertos_ = false;
};

}  // namespace tolvan

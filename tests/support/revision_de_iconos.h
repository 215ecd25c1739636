#pragma once

// Finds the interface icons drawn from text on the windows a program shows: a button, label,
// field hint or menu entry whose whole text is one symbol ("⋮", "+", "🔕"), or whose label
// starts with a symbol set apart by a space ("🗄  Archivar"). Icons come from the icon set
// (core/ui/iconos/icono.h); emoji and signs are content only where a widget says so with the
// property "simbolosDeContenido" (reactions, the emoji picker, a hint naming keys), which exempts
// it and what it holds.
//
// A look program calls revisarIconosSiSePide() once its window is shown: with the variable
// TOLVAN_REVISAR_ICONOS set it prints every finding and quits with status 3 when there is one
// (0 otherwise), instead of staying open to be photographed.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace tolvan::test {

// Whether a code point draws as a pictogram: emoji, dingbats, arrows, geometric and technical
// signs, and any other symbol beyond ASCII.
inline bool esPictograma(char32_t c) {
    if (c < 0x80) return false;
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Symbol_Other || cat == QChar::Symbol_Math || (c >= 0x2190 && c <= 0x2BFF) ||
           (c >= 0x1F000 && c <= 0x1FAFF);
}

// The text's grapheme clusters (an emoji with its modifiers is one).
inline QStringList grafemas(const QString& texto) {
    QStringList r;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
    qsizetype antes = 0;
    while (f.toNextBoundary() != -1) {
        r << texto.mid(antes, f.position() - antes);
        antes = f.position();
    }
    return r;
}

// Whether a control's text is an icon made of text (see the file's comment).
inline bool esIconoDeTexto(QString texto) {
    texto.remove(QLatin1Char('&'));
    texto = texto.trimmed();
    if (texto.isEmpty()) return false;
    const QStringList g = grafemas(texto);
    const char32_t primero = g.first().toUcs4().value(0);
    // Alone, a sign or a quotation arrow ("+", "×", "‹", "»", "…") is an icon; other punctuation
    // (":" between hours and minutes) is not.
    if (g.size() == 1) {
        const QChar::Category cat = QChar::category(primero);
        return esPictograma(primero) || cat == QChar::Symbol_Math || cat == QChar::Punctuation_InitialQuote ||
               cat == QChar::Punctuation_FinalQuote || primero == 0x2026 || primero == 0x2039 || primero == 0x203A;
    }
    return esPictograma(primero) && g.size() > 1 && g[1].trimmed().isEmpty();
}

struct IconoDeTexto {
    QString donde;
    QString texto;
};

inline QString caminoDe(const QObject* o) {
    QStringList partes;
    for (; o; o = o->parent())
        partes.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return partes.join(QLatin1Char('/'));
}

inline bool esContenido(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (w->property("simbolosDeContenido").toBool()) return true;
    return false;
}

inline void revisarUno(QWidget* w, std::vector<IconoDeTexto>& r) {
    if (!w->isVisible() || esContenido(w)) return;
    const auto anotar = [&](const QObject* o, const QString& t) {
        if (esIconoDeTexto(t)) r.push_back({caminoDe(o), t});
    };
    if (auto* b = qobject_cast<QAbstractButton*>(w)) anotar(b, b->text());
    if (auto* l = qobject_cast<QLabel*>(w); l && l->textFormat() != Qt::RichText) anotar(l, l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) anotar(e, e->placeholderText());
    if (auto* m = qobject_cast<QMenu*>(w)) {
        for (QAction* a : m->actions())
            if (a->isVisible() && !a->isSeparator()) anotar(a, a->text());
    }
}

inline std::vector<IconoDeTexto> iconosDeTexto(const QList<QWidget*>& raices) {
    std::vector<IconoDeTexto> r;
    for (QWidget* raiz : raices) {
        if (!raiz->isVisible()) continue;
        revisarUno(raiz, r);
        for (QWidget* w : raiz->findChildren<QWidget*>()) revisarUno(w, r);
    }
    return r;
}

inline void revisarIconosSiSePide(int demoraMs = 500) {
    if (!qEnvironmentVariableIsSet("TOLVAN_REVISAR_ICONOS")) return;
    QTimer::singleShot(demoraMs, qApp, [] {
        const auto hallados = iconosDeTexto(QApplication::topLevelWidgets());
        for (const IconoDeTexto& h : hallados)
            std::printf("icono de texto: %s «%s»\n", qPrintable(h.donde), qPrintable(h.texto));
        std::fflush(stdout);
        QCoreApplication::exit(hallados.empty() ? 0 : 3);
    });
}

}  // namespace tolvan::test

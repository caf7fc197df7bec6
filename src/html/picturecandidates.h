#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One picture a srcset offers, and the size its descriptor claims for it.
struct SrcsetCandidate
{
    enum Kind { Density, Width };
    QStringView url; // as written in the (already decoded) value
    Kind kind = Density;
    double size = 1; // pixel density (x), or width in pixels (w); no descriptor is 1x
};

// The candidates of a srcset value, in order, read the way browsers read them:
// an address runs up to white space, so it may hold commas (only commas at its
// end separate); its descriptors run up to the next comma outside parentheses.
// A candidate whose descriptors are malformed or contradict each other is left
// out, the others stay.
QList<SrcsetCandidate> parseSrcset(QStringView value);

// Keeps the largest or the smallest of the candidates offered to it. Widths (w)
// outrank densities (x) either way: a page that gives widths means them as the
// real sizes, and densities say nothing about them. Of equals the first offered
// stays, so a srcset's own 1x candidate wins over an IMG's src offered after it.
class CandidateChoice
{
public:
    enum Goal { Largest, Smallest };
    explicit CandidateChoice(Goal goal) : m_goal(goal) {}

    void offer(const QString &url, SrcsetCandidate::Kind kind, double size);
    // Whether a candidate of `kind` and `size` would replace one of `thanKind`
    // and `thanSize` in a choice for `goal`.
    static bool beats(Goal goal, SrcsetCandidate::Kind kind, double size, SrcsetCandidate::Kind thanKind,
                      double thanSize);
    Goal goal() const { return m_goal; }
    bool isEmpty() const { return m_url.isEmpty(); }
    const QString &url() const { return m_url; }
    void clear() { m_url.clear(); }

private:
    Goal m_goal;
    QString m_url;
    SrcsetCandidate::Kind m_kind = SrcsetCandidate::Density;
    double m_size = 0;
};

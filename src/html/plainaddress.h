#pragma once

#include <QStringView>

// Addresses that QUrl would give back exactly as written: resolveAddress
// joins such an address and a plain reference itself, which is most links of
// most pages, and leaves every other one to QUrl. Whatever these let through
// must resolve as QUrl resolves it; the address rule tests and the fuzz target
// hold them to that.
namespace plainaddress {

// An absolute http(s) address that QUrl would give back unchanged: lower-case
// scheme, plain host (or IPv4 address) and port without user, a path, plain
// characters only and no dot segments. `pathStart` is the index of the
// path's first "/".
bool isPlainAbsolute(QStringView s, qsizetype &pathStart);

// A relative reference that is a plain path (with an optional query): no scheme,
// no authority, no dot segments, plain characters only.
bool isPlainRelative(QStringView r);

} // namespace plainaddress

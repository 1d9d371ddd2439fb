#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

namespace tw {

// Variant values as a script client writes them on a command line, in VB's literal forms:
//   123        Integer when it fits 16 bits, else Long when it fits 32 bits, else Double
//   1.5  1e3   Double (C locale: "." before the fraction)
//   123& 123% 1.5#   VB's type characters force Long, Integer, Double
//   True False Null Empty Nothing Missing   keywords, in any case
//   "text"     a String, with "" for a quote inside
//   any other word, a String as written ("" gives the empty String)
// Error 6 for a number out of its type's range.
Variant parseArgument(const QString &text);

// How the client prints a result: numbers in C locale as the runtime writes them (a Double that
// would not read back from its 15 digits with all the digits it needs), True/False,
// Null, Empty, Missing, Nothing, an object as "<object INTERFACE>". A String is printed as it
// is, unless parseArgument would read it as something else ("007", "True", a quoted word): then
// it is quoted as a String literal, so that a result can be given back as an argument.
QString formatResult(const Variant &value);

} // namespace tw

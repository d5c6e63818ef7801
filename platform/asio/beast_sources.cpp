// Beast's own functions and its two HTTP parsers, compiled once here instead of
// in every unit that includes Beast (BOOST_BEAST_SEPARATE_COMPILATION).
#include <boost/beast/src.hpp>

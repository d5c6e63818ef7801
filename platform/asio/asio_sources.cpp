// Asio's own functions, compiled once here instead of inline in every unit that
// includes Asio (BOOST_ASIO_SEPARATE_COMPILATION, set by this library).
#include <boost/asio/impl/src.hpp>

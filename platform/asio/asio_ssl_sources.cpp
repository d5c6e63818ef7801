// Asio's TLS functions, compiled once here (see asio_sources.cpp).
#include <boost/asio/ssl/impl/src.hpp>

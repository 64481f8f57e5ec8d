# The website root address built into the program must end in "/": the order page is the address
# followed by "order.html", so "https://vendor.example" would give "https://vendor.exampleorder.html".
# The top-level CMakeLists.txt includes this before anything else is configured; alone it runs as
#   cmake -DWebsiteUrl=ADDRESS -P cmake/CheckWebsiteUrl.cmake
if(NOT WebsiteUrl MATCHES "/$")
  message(FATAL_ERROR "WebsiteUrl \"${WebsiteUrl}\" does not end in \"/\": it is the website's root "
    "address, and the order page is it followed by \"order.html\". Pass -DWebsiteUrl=ADDRESS/.")
endif()

-- wrk script: plain GETs of the URL given, paced like the site's scripts.
dofile("pace.lua")

" zr scripts are the files ending in .zr.
autocmd BufRead,BufNewFile *.zr setfiletype zr

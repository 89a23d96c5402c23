function write_abort(ws)
% WRITE_ABORT  Close and remove every temporary file of ws (see
%   WRITE_OPEN) after a failed write; the final names are not touched.
for k = 1:numel(ws)
  w = ws(k);
  if isempty(w) || ~isstruct(w)
    continue;
  end
  if w.fid >= 0
    try
      fclose(w.fid);
    catch
    end
  end
  if exist(w.tmp, 'file')
    delete(w.tmp);
  end
  plain = regexprep(w.tmp, '\.gz$', '');
  if w.gz && exist(plain, 'file') && ~strcmp(plain, w.tmp)
    delete(plain);
  end
end
end
